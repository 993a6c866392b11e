#include "ui/chat/compositor/medidor_da_conversa.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

#include "app/chat/compositor/uso_do_chat.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/uso_do_contexto.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/ouvivel.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"
#include "ui/chat/compositor/folha_de_uso.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/superficies.hpp"

namespace zerezi {

namespace {

constexpr int kLarguraDaFolha = 410;
constexpr int kAlturaDaFolha = 660;

class Medidor {
public:
  Medidor(AppState& estado, std::function<std::optional<std::string>()> conversaId)
      : estado_(estado), conversaId_(std::move(conversaId)) {
    raiz_ = gtk_button_new();
    gtk_widget_set_name(raiz_, "medidor-da-conversa");
    // Shown by its face only: nothing without a provider.
    gtk_widget_set_no_show_all(raiz_, TRUE);
    gtk_button_set_relief(GTK_BUTTON(raiz_), GTK_RELIEF_NONE);
    gtk_widget_set_tooltip_text(raiz_, t("Uso do contexto"));
    atk_object_set_name(gtk_widget_get_accessible(raiz_), t("Uso do contexto"));
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    icone_ = gtk_image_new();
    gtk_widget_set_name(icone_, "medidor-icone");
    estilizar(icone_, ".medidor-cheio { color: #F59E0B; } .medidor-acento { color: @theme_selected_bg_color; }");
    gtk_box_pack_start(GTK_BOX(linha), icone_, FALSE, FALSE, 0);
    barra_ = gtk_level_bar_new_for_interval(0, 1);
    gtk_widget_set_size_request(barra_, 36, -1);
    gtk_widget_set_valign(barra_, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(linha), barra_, FALSE, FALSE, 0);
    rotulo_ = gtk_label_new("");
    gtk_widget_set_name(rotulo_, "medidor-rotulo");
    // Amber 0xFFF59E0B once the window is 85% full.
    estilizar(rotulo_, "* { font-weight: bold; font-size: 11.5pt; } .medidor-cheio { color: #F59E0B; opacity: 1; } "
                       ".medidor-acento { color: @theme_selected_bg_color; opacity: 1; }");
    gtk_box_pack_start(GTK_BOX(linha), rotulo_, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(raiz_), linha);
    gtk_widget_show_all(linha);
    g_object_set_data_full(G_OBJECT(raiz_), "zerezi-medidor", this, [](gpointer d) { delete static_cast<Medidor*>(d); });
    g_signal_connect(raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<Medidor*>(d)->soltar(); }),
                     this);
    g_signal_connect(raiz_, "clicked", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<Medidor*>(d)->abrir(); }),
                     this);
    ouvinte_ = nucleo(estado_).adicionarOuvinte([this] { agendar(); });
    atualizar();
  }
  ~Medidor() { soltar(); }
  GtkWidget* widget() const { return raiz_; }

private:
  // The conversation measured: the open one when the id is its, else the
  // listed one of that id.
  std::optional<Conversation> conversa() const {
    const auto id = conversaId_ ? conversaId_() : std::nullopt;
    if (!id) return std::nullopt;
    if (nucleo(estado_).current && nucleo(estado_).current->id() == *id) return nucleo(estado_).current;
    auto it =
        std::find_if(listaDeConversas(estado_).conversations.begin(), listaDeConversas(estado_).conversations.end(),
                     [&](const Conversation& c) { return c.id() == *id; });
    if (it == listaDeConversas(estado_).conversations.end()) return std::nullopt;
    return *it;
  }

  UsoContextoDetalhado medir(const std::optional<Conversation>& c) {
    const Conversation* conversa = c ? &*c : nullptr;
    // The open list usually holds the live answer already: measured as it
    // stands, without a copy per change.
    if (conversa && nucleo(estado_).current && nucleo(estado_).current->id() == conversa->id()) {
      const Message* viva = motorDeTurnos(estado_).mensagemViva(conversa->id());
      if (!viva || std::any_of(nucleo(estado_).messages.begin(), nucleo(estado_).messages.end(),
                               [&](const Message& m) { return m.id() == viva->id(); }))
        return usoDoContexto(estado_).usoContextoDetalhadoDe(nucleo(estado_).messages, conversa);
    }
    return usoDoContexto(estado_).usoContextoDetalhadoDe(mensagensDaFolha(estado_, conversa, nullptr), conversa);
  }

  // A streaming answer notifies often; the meter follows at its own pace.
  void agendar() {
    if (agendado_) return;
    agendado_ = g_timeout_add(180, +[](gpointer d) -> gboolean {
      auto* m = static_cast<Medidor*>(d);
      m->agendado_ = 0;
      m->atualizar();
      return G_SOURCE_REMOVE;
    }, this);
  }

  // The face: nothing without a provider; "API" (a key icon) for a key of
  // the person's own, "resumindo" while the open conversation is compacted,
  // "automático" for a model that manages its context, "—" without a known
  // window, else the percentage. The colour follows the figure (amber from
  // 85%) except while compacting or self-managed, which take the accent.
  void atualizar() {
    if (!raiz_) return;
    const auto c = conversa();
    const ProviderProfile* provedor = provedoresEMotores(estado_).provedorDaConversa(c ? &*c : nullptr);
    gtk_widget_set_visible(raiz_, provedor != nullptr);
    if (!provedor) return;
    const std::string modelo = c ? c->model : std::string();
    const bool api = !provedoresEMotores(estado_).usoGerenciadoPeloZerezi();
    const bool automatico = usoDoContexto(estado_).modeloGerenciaOProprioContexto(modelo);
    const auto& aberta = nucleo(estado_).current;
    const bool daAberta = !c || (aberta && aberta->id() == c->id());
    const bool resumindo = daAberta && usoDoContexto(estado_).compactando;
    const auto uso = medir(c);
    const long porcento = std::lround(std::clamp(uso.fracao, 0.0, 1.0) * 100);
    const char* icone = api ? "dialog-password-symbolic" : automatico ? "view-list-tree-symbolic" : "dialog-question-symbolic";
    std::string texto;
    if (api) {
      texto = "API";
    } else if (resumindo) {
      texto = t("resumindo");
    } else if (automatico) {
      texto = t("automático");
    } else if (uso.janela < 1) {
      texto = "—";
    } else {
      texto = std::to_string(porcento) + "%";
    }
    enum class Cor { secundaria, acento, ambar };
    const Cor cor = !api && (resumindo || automatico) ? Cor::acento : porcento >= 85 ? Cor::ambar : Cor::secundaria;
    gtk_image_set_from_icon_name(GTK_IMAGE(icone_), icone, GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(icone_), 15);
    const bool barra = !api && !resumindo && !automatico && uso.janela >= 1;
    gtk_widget_set_visible(barra_, barra);
    if (barra) gtk_level_bar_set_value(GTK_LEVEL_BAR(barra_), std::clamp(uso.fracao, 0.0, 1.0));
    // The key and the question mark stay in the secondary colour.
    for (GtkWidget* w : {rotulo_, icone_}) {
      const Cor deste = w == icone_ && !automatico ? Cor::secundaria : cor;
      GtkStyleContext* estilo = gtk_widget_get_style_context(w);
      auto classe = [&](const char* nome, bool ligada) {
        if (ligada) gtk_style_context_add_class(estilo, nome);
        else gtk_style_context_remove_class(estilo, nome);
      };
      classe("dim-label", deste == Cor::secundaria);
      classe("medidor-acento", deste == Cor::acento);
      classe("medidor-cheio", deste == Cor::ambar);
    }
    if (texto != gtk_label_get_text(GTK_LABEL(rotulo_))) gtk_label_set_text(GTK_LABEL(rotulo_), texto.c_str());
  }

  void abrir() {
    const auto c = conversa();
    const auto uso = medir(c);
    EntradasDaFolhaDeUso entradas{
        .reserva = UsoContexto{.fracao = uso.fracao, .janela = uso.janela, .total = uso.total},
        .modelo = c && !c->model.empty() ? std::optional<std::string>(c->model) : std::nullopt,
        .conversa = c,
        .mensagens = std::nullopt,
    };
    AppState& estado = estado_;
    largura::mostrarDropdown(
        raiz_,
        [&estado, entradas](std::function<void()> fechar) { return FolhaDeUso(estado, entradas, std::move(fechar)); },
        largura::OpcoesDoDropdown{.largura = kLarguraDaFolha, .alturaMax = kAlturaDaFolha});
  }

  void soltar() {
    if (ouvinte_) nucleo(estado_).removerOuvinte(ouvinte_);
    ouvinte_ = 0;
    if (agendado_) g_source_remove(agendado_);
    agendado_ = 0;
    raiz_ = nullptr;
  }

  AppState& estado_;
  std::function<std::optional<std::string>()> conversaId_;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* icone_ = nullptr;
  GtkWidget* barra_ = nullptr;
  GtkWidget* rotulo_ = nullptr;
  base::Ouvivel::Id ouvinte_ = 0;
  guint agendado_ = 0;
};

} // namespace

GtkWidget* MedidorDaConversa(AppState& estado, std::function<std::optional<std::string>()> conversaId) {
  return (new Medidor(estado, std::move(conversaId)))->widget();
}

} // namespace zerezi
