#include "ui/chat/compositor/controles_do_compositor.hpp"

#include <gtk/gtk.h>

#include <string>

#include "app/estado/familias/modelos_da_conversa.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "base/texto.hpp"
#include "core/documentos/extrator_remoto.hpp"
#include "core/governanca/equipes/perfis_agente.hpp"
#include "core/mcp/mcp.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/modelos/regras_do_seletor.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

void instalarCssDosControles() {
  static bool feito = false;
  if (feito) return;
  // Marks on the button: the primary colour on a light tint; muted otherwise.
  static const char* const css =
      "#controles-do-compositor .destacada { color: @theme_selected_bg_color; }\n"
      "#compositor-anexar { color: alpha(@theme_fg_color, 0.65); }\n"
      "#compositor-anexar.com-marcas { color: @theme_selected_bg_color;"
      " background-color: alpha(@theme_selected_bg_color, 0.12); }\n";
  feito = gtk::instalarCss(css);
}

namespace {

using gtk::aoClicar;

// A row: icon (primary when highlighted), title, the value beside it, an
// optional chevron.
struct LinhaDosControles {
  bool destacada = false;
  std::string valor;
  const char* icone = "";
  std::string titulo;
  const char* nome = "";
  bool seta = false;
  std::string segundaLinha;
};
GtkWidget* linha(const LinhaDosControles& l) {
  const auto& [destacada, valor, icone, titulo, nome, seta, segundaLinha] = l;
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, nome);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  if (destacada) gtk_style_context_add_class(gtk_widget_get_style_context(b), "linha-destacada");
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* i = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
  gtk_style_context_add_class(gtk_widget_get_style_context(i), destacada ? "destacada" : "dim-label");
  gtk_widget_set_valign(i, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(caixa), i, FALSE, FALSE, 0);
  GtkWidget* t1 = gtk_label_new(titulo.c_str());
  gtk_widget_set_valign(t1, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(caixa), t1, FALSE, FALSE, 0);
  if (!valor.empty() || !segundaLinha.empty()) {
    GtkWidget* v = gtk_label_new((segundaLinha.empty() ? valor : valor + "\n" + segundaLinha).c_str());
    gtk_widget_set_name(v, "valor-da-linha");
    gtk_style_context_add_class(gtk_widget_get_style_context(v), "dim-label");
    gtk_label_set_line_wrap(GTK_LABEL(v), TRUE);
    gtk_label_set_xalign(GTK_LABEL(v), 0);
    gtk_box_pack_start(GTK_BOX(caixa), v, TRUE, TRUE, 0);
  }
  if (seta)
    gtk_box_pack_end(GTK_BOX(caixa), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE,
                     0);
  gtk_container_add(GTK_CONTAINER(b), caixa);
  return b;
}

GtkWidget* tituloDeSecao(const std::string& texto, bool primeiro) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_widget_set_margin_top(l, primeiro ? 2 : 14);
  PangoAttrList* a = pango_attr_list_new();
  pango_attr_list_insert(a, pango_attr_scale_new(PANGO_SCALE_SMALL));
  gtk_label_set_attributes(GTK_LABEL(l), a);
  pango_attr_list_unref(a);
  return l;
}

struct FolhaDosControles {
  CamposDosControles campos;
  GtkWidget* caixa = nullptr;
  std::function<void()> fechar;
  // The follow-up chosen by a row; at most one.
  std::function<void()> seguinte;
  base::Ouvivel::Id ouvinte = 0;
};

void encher(const std::shared_ptr<FolhaDosControles>& f) {
  gtk::esvaziar(f->caixa);
  AppState& s = f->campos.app;
  const Conversation* c = f->campos.conversa ? f->campos.conversa() : nullptr;
  std::weak_ptr<FolhaDosControles> fraca = f;
  auto escolher = [fraca](std::function<void()> seguinte) {
    return [fraca, seguinte = std::move(seguinte)] {
      auto f = fraca.lock();
      if (!f) return;
      f->seguinte = seguinte;
      if (f->fechar) f->fechar();
    };
  };
  GtkWidget* caixa = f->caixa;
  gtk_box_pack_start(GTK_BOX(caixa), tituloDeSecao(t("Adicionar"), true), FALSE, FALSE, 0);
  ExtratorRemoto::Conta conta;
  if (const ProviderProfile* casa = projetosRemotos(s).provedorDaCasa()) conta.enderecoDaCasa = casa->baseUrl;
  GtkWidget* arquivos = linha({.destacada = true,
                               .valor = std::string(t("Fotos, PDF, Word, Excel, texto")) + " · " + t("no máximo") +
                                        " 20 MB",
                               .icone = "mail-attachment-symbolic",
                               .titulo = t("Arquivos"),
                               .nome = "controles-arquivos",
                               .segundaLinha = ExtratorRemoto::disponivel(conta)
                                                   ? t("o que o app não ler é lido no servidor do Zerezi")
                                                   : std::string()});
  aoClicar(arquivos, escolher(f->campos.aoAnexarArquivos));
  gtk_widget_set_sensitive(arquivos, static_cast<bool>(f->campos.aoAnexarArquivos));
  gtk_box_pack_start(GTK_BOX(caixa), arquivos, FALSE, FALSE, 0);
  if (f->campos.aoTirarFoto) {
    GtkWidget* foto = linha({.icone = "camera-photo-symbolic", .titulo = t("Tirar foto"), .nome = "controles-camera"});
    aoClicar(foto, escolher(f->campos.aoTirarFoto));
    gtk_box_pack_start(GTK_BOX(caixa), foto, FALSE, FALSE, 0);
  }
  GtkWidget* fila = linha({.valor = "Ctrl+Enter",
                           .icone = "view-list-symbolic",
                           .titulo = t("Mandar para a fila"),
                           .nome = "controles-fila"});
  aoClicar(fila, escolher(f->campos.aoEnfileirar));
  gtk_box_pack_start(GTK_BOX(caixa), fila, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(caixa), tituloDeSecao(t("Como responder"), false), FALSE, FALSE, 0);
  const std::string nivel = modelosDaConversa(s).nivelRaciocinioDe(c);
  GtkWidget* pensar = linha({.destacada = nivel != "off",
                             .valor = rotuloDoNivelDeRaciocinio(nivel),
                             .icone = "dialog-information-symbolic",
                             .titulo = t("Pensar"),
                             .nome = "controles-pensar",
                             .seta = true});
  aoClicar(pensar, escolher(f->campos.aoEscolherNivel));
  gtk_box_pack_start(GTK_BOX(caixa), pensar, FALSE, FALSE, 0);

  // ZU uses only its own tools.
  const bool zu = c ? c->zu : modosDaConversa(s).zu();
  if (!zu && !motorDeTurnos(s).servidoresMcpExternos().empty()) {
    gtk_box_pack_start(GTK_BOX(caixa), tituloDeSecao("MCP", false), FALSE, FALSE, 0);
    const bool ativos = !motorDeTurnos(s).mcpsAtivosDe(c).empty();
    const std::string valor = !ativos ? std::string() : motorDeTurnos(s).mcpCravadoNaConversa(c) ? t("MCP fixo") : "MCP";
    GtkWidget* mcp = linha({.destacada = ativos,
                            .valor = valor,
                            .icone = "network-workgroup-symbolic",
                            .titulo = t("Escolher MCPs desta conversa"),
                            .nome = "controles-mcp",
                            .seta = true});
    aoClicar(mcp, escolher(f->campos.aoEscolherMcp));
    gtk_box_pack_start(GTK_BOX(caixa), mcp, FALSE, FALSE, 0);
  }
  // The profiles this conversation may hand to its workers; the person's
  // request names one and the model delegates with it.
  if (!zu && c && f->campos.aoEscolherPerfil) {
    const auto& perfis = PerfisAgente::instance();
    const std::string conta =
        base::aparar(c->conta).empty() ? perfis.contaLocal() : base::minusculas(base::aparar(c->conta));
    const auto aplicaveis = perfis.paraContexto(conta, base::aparar(c->projeto));
    if (!aplicaveis.empty())
      gtk_box_pack_start(GTK_BOX(caixa), tituloDeSecao(t("Perfis de trabalhadores"), false), FALSE, FALSE, 0);
    for (const auto& p : aplicaveis) {
      const std::string nome = "controles-perfil-" + p.id;
      GtkWidget* l = linha({.valor = base::aparar(p.descricao),
                            .icone = "avatar-default-symbolic",
                            .titulo = p.nome,
                            .nome = nome.c_str()});
      auto aoEscolher = f->campos.aoEscolherPerfil;
      aoClicar(l, escolher([aoEscolher, nomeDoPerfil = p.nome] { aoEscolher(nomeDoPerfil); }));
      gtk_box_pack_start(GTK_BOX(caixa), l, FALSE, FALSE, 0);
    }
  }
  gtk_widget_show_all(caixa);
}

} // namespace

std::vector<MarcaDosControles> marcasDosControles(const AppState& estado, const Conversation* conversa) {
  std::vector<MarcaDosControles> r;
  if (modelosDaConversa(estado).nivelRaciocinioDe(conversa) !=
      modelosDaConversa(estado).nivelRaciocinioPadraoDe(conversa))
    r.push_back(MarcaDosControles::raciocinio);
  return r;
}

void abrirControlesDoCompositor(GtkWidget* ancora, int largura, CamposDosControles campos) {
  instalarCssDosControles();
  auto f = std::make_shared<FolhaDosControles>(FolhaDosControles{.campos = std::move(campos)});
  largura::mostrarDropdown(
      ancora,
      [f](std::function<void()> fechar) {
        f->fechar = std::move(fechar);
        f->caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
        gtk_widget_set_name(f->caixa, "controles-do-compositor");
        gtk_container_set_border_width(GTK_CONTAINER(f->caixa), 8);
        gtk_widget_set_margin_bottom(f->caixa, 10);
        encher(f);
        std::weak_ptr<FolhaDosControles> fraca = f;
        f->ouvinte = nucleo(f->campos.app).adicionarOuvinte([fraca] {
          if (auto f = fraca.lock(); f && f->caixa) encher(f);
        });
        return f->caixa;
      },
      {.largura = largura, .alturaMax = 440},
      [f] {
        if (f->ouvinte) nucleo(f->campos.app).removerOuvinte(f->ouvinte);
        f->ouvinte = 0;
        f->caixa = nullptr;
        f->fechar = nullptr;
        if (f->campos.vivo.expired() || !f->seguinte) return;
        // Once the sheet is gone: a second panel never opens over the first.
        using Seguinte = std::pair<std::weak_ptr<int>, std::function<void()>>;
        g_idle_add_full(
            G_PRIORITY_DEFAULT_IDLE,
            +[](gpointer d) -> gboolean {
              auto* s = static_cast<Seguinte*>(d);
              if (!s->first.expired() && s->second) s->second();
              return G_SOURCE_REMOVE;
            },
            new Seguinte(f->campos.vivo, std::move(f->seguinte)), [](gpointer d) { delete static_cast<Seguinte*>(d); });
      });
}

} // namespace zerezi
