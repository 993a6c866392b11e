#include "ui/chat/folha_de_uso.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/chat/uso_do_chat.hpp"
#include "app/estado/app_state.hpp"
#include "textos/idioma.hpp"
#include "ui/uso/limites_de_uso.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

namespace u = uso_do_chat;
using uso_tela::linhaSimples;
using uso_tela::rotulo;

constexpr int kRedesenhoMs = 180;
constexpr int kBuscaSeg = 15;

class Folha {
public:
  Folha(AppState& estado, EntradasDaFolhaDeUso e, std::function<void()> fechar)
      : estado_(estado), e_(std::move(e)), fechar_(std::move(fechar)) {
    raiz_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_widget_set_name(raiz_, "folha-de-uso");
    gtk_container_set_border_width(GTK_CONTAINER(raiz_), 12);
    g_object_set_data_full(G_OBJECT(raiz_), "zerezi-folha-de-uso", this,
                           [](gpointer d) { delete static_cast<Folha*>(d); });
    g_signal_connect(raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { static_cast<Folha*>(d)->soltar(); }),
                     this);
    gerenciado_ = estado_.usoGerenciadoPeloZerezi();
    carregando_ = gerenciado_ && estado_.syncProvider();
    ouvinte_ = estado_.adicionarOuvinte([this] { agendarRedesenho(); });
    if (carregando_) {
      buscar();
      busca_ = g_timeout_add_seconds(kBuscaSeg, +[](gpointer d) -> gboolean {
        static_cast<Folha*>(d)->buscar();
        return G_SOURCE_CONTINUE;
      }, this);
    }
    desenhar();
  }
  ~Folha() { soltar(); }
  GtkWidget* widget() const { return raiz_; }

private:
  void buscar() {
    if (!gerenciado_ || !estado_.syncProvider()) return;
    base::disparar(
        [](Folha* self, std::shared_ptr<bool> vida, AppState& estado) -> base::Tarefa<void> {
          auto pedido = buscarUsoDaConta(estado);
          auto uso = co_await std::move(pedido);
          if (!*vida) co_return;
          const bool mudou = uso != self->uso_ || self->carregando_;
          if (uso) self->uso_ = std::move(uso);
          self->carregando_ = false;
          if (mudou) self->desenhar();
        }(this, vida_, estado_),
        "uso da conta na folha");
  }

  void agendarRedesenho() {
    if (redesenho_) return;
    redesenho_ = g_timeout_add(kRedesenhoMs, +[](gpointer d) -> gboolean {
      auto* f = static_cast<Folha*>(d);
      f->redesenho_ = 0;
      f->desenhar();
      return G_SOURCE_REMOVE;
    }, this);
  }

  UsoContextoDetalhado numeros() {
    const bool semContextoVivo = !e_.conversa && !e_.mensagens && !estado_.current;
    if (semContextoVivo) return u::usoDeReserva(e_.reserva);
    const Conversation* c = e_.conversa ? &*e_.conversa : nullptr;
    const auto mensagens = mensagensDaFolha(estado_, c, e_.mensagens ? &*e_.mensagens : nullptr);
    return estado_.usoContextoDetalhadoDe(mensagens, c, e_.modelo);
  }

  void painelDoContexto(GtkWidget* caixa) {
    const auto n = numeros();
    GtkWidget* painel = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_name(painel, "janela-de-contexto");
    gtk_box_pack_start(GTK_BOX(painel), rotulo(t("Janela de contexto"), "titulo"), FALSE, FALSE, 0);
    std::string total = std::to_string(n.total) + " " + t("tokens");
    if (n.janela > 0)
      total += std::string(" / ") + std::to_string(n.janela) + " (" + std::to_string(static_cast<int>(n.fracao * 100 + 0.5)) + "%)";
    GtkWidget* linhaTotal = rotulo(total);
    gtk_widget_set_name(linhaTotal, "contexto-total");
    gtk_box_pack_start(GTK_BOX(painel), linhaTotal, FALSE, FALSE, 0);
    if (n.janela > 0) {
      GtkWidget* barra = gtk_level_bar_new_for_interval(0, 1);
      gtk_level_bar_set_value(GTK_LEVEL_BAR(barra), std::clamp(n.fracao, 0.0, 1.0));
      gtk_box_pack_start(GTK_BOX(painel), barra, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(painel), linhaSimples(t("Sistema"), std::to_string(n.sistema)), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(painel), linhaSimples(t("Resumo"), std::to_string(n.resumo)), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(painel), linhaSimples(t("Mensagens"), std::to_string(n.mensagens), "contexto-mensagens"),
                       FALSE, FALSE, 0);
    if (n.janela > 0)
      gtk_box_pack_start(GTK_BOX(painel), linhaSimples(t("Livres"), std::to_string(n.livres), "contexto-livres"), FALSE,
                         FALSE, 0);
    std::string contagens = std::to_string(n.nMensagens) + " " + t("mensagens") + " · " + std::to_string(n.nResumidas) +
                            " " + t("resumidas") + " · " + std::to_string(n.nMcps) + " MCP";
    gtk_box_pack_start(GTK_BOX(painel), rotulo(contagens, "dim-label"), FALSE, FALSE, 0);
    auto lista = [&](const char* titulo, const std::vector<std::string>& itens) {
      if (itens.empty()) return;
      std::string s;
      for (const auto& i : itens) s += (s.empty() ? "" : ", ") + i;
      gtk_box_pack_start(GTK_BOX(painel), rotulo(std::string(t(titulo)) + ": " + s, "dim-label"), FALSE, FALSE, 0);
    };
    lista("Arquivos", n.arquivos);
    lista("Ferramentas", n.ferramentas);
    if (n.medido) gtk_box_pack_start(GTK_BOX(painel), rotulo(t("Medido pelo provedor"), "dim-label"), FALSE, FALSE, 0);

    const std::string modelo = e_.modelo.value_or("");
    if (!gerenciado_) {
      gtk_box_pack_start(GTK_BOX(painel), rotulo(t("O contexto deste provedor é estimado aqui."), "dim-label"), FALSE,
                         FALSE, 0);
    } else if (estado_.modeloGerenciaOProprioContexto(modelo)) {
      gtk_box_pack_start(GTK_BOX(painel), rotulo(t("Este modelo gerencia o próprio contexto."), "dim-label"), FALSE,
                         FALSE, 0);
    }
    if (estado_.compactando) {
      GtkWidget* c = rotulo(t("Compactando a conversa…"));
      gtk_widget_set_name(c, "compactando");
      gtk_box_pack_start(GTK_BOX(painel), c, FALSE, FALSE, 0);
    }
    const auto compactacao = compactacaoDaFolha(estado_);
    GtkWidget* auto_ = rotulo(compactacao.automatica ? std::string(t("Compactação automática a partir de")) + " " +
                                                           std::to_string(compactacao.limite) + " " + t("tokens")
                                                     : std::string(t("Compactação automática desligada")),
                              "dim-label");
    gtk_widget_set_name(auto_, "compactacao-automatica");
    gtk_box_pack_start(GTK_BOX(painel), auto_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), painel, FALSE, FALSE, 0);
  }

  void desenhar() {
    if (!*vida_) return;
    gtk::esvaziar(raiz_);
    painelDoContexto(raiz_);
    gtk_box_pack_start(GTK_BOX(raiz_), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
    EntradasDosLimites e{.uso = uso_ ? &*uso_ : nullptr, .carregando = carregando_, .antesDeAbrir = fechar_,
                         .comLinks = true};
    gtk_box_pack_start(GTK_BOX(raiz_), LimitesDeUso(estado_, e), FALSE, FALSE, 0);
    gtk_widget_show_all(raiz_);
  }

  void soltar() {
    if (!*vida_) return;
    *vida_ = false;
    if (ouvinte_) estado_.removerOuvinte(ouvinte_);
    ouvinte_ = 0;
    if (busca_) g_source_remove(busca_);
    if (redesenho_) g_source_remove(redesenho_);
    busca_ = redesenho_ = 0;
  }

  AppState& estado_;
  EntradasDaFolhaDeUso e_;
  std::function<void()> fechar_;
  GtkWidget* raiz_ = nullptr;
  bool gerenciado_ = false;
  bool carregando_ = false;
  std::optional<nlohmann::json> uso_;
  std::shared_ptr<bool> vida_ = std::make_shared<bool>(true);
  base::Ouvivel::Id ouvinte_ = 0;
  guint busca_ = 0;
  guint redesenho_ = 0;
};

} // namespace

GtkWidget* FolhaDeUso(AppState& estado, EntradasDaFolhaDeUso entradas, std::function<void()> fechar) {
  return (new Folha(estado, std::move(entradas), std::move(fechar)))->widget();
}

} // namespace zerezi
