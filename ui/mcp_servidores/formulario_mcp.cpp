#include <atk/atk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "app/estado/app_state.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/mcp/cerca_mcp.hpp"
#include "core/mcp/mcp.hpp"
#include "core/mcp_loja/loja_mcp.hpp"
#include "textos/idioma.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/mcp_servidores/meus_servidores_mcp.hpp"
#include "ui/mcp_servidores/servidores_privado.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

using namespace mcp_servidores;

// What the person typed and chose, read when "Salvar" closes the panel.
struct CamposFormMcp {
  std::string nome, url, token, comando, minutos;
  bool local = false, exclusivo = false, utilidade = false, projetoLocal = false, projetoRemoto = false;
};

struct FormMcp {
  AppState& estado;
  WidgetVivo origem;
  std::optional<ServidorMcp> servidor;
  std::optional<ItemDaLoja> item;
  CamposFormMcp campos;
  GtkWidget* nome = nullptr;
  GtkWidget* url = nullptr;
  GtkWidget* token = nullptr;
  GtkWidget* comando = nullptr;
  GtkWidget* minutos = nullptr;
  GtkWidget* remotos = nullptr;
  GtkWidget* locais = nullptr;
  GtkWidget* textoDaCategoria = nullptr;
  GtkWidget* projetoLocal = nullptr;
  GtkWidget* projetoRemoto = nullptr;
};
using FormPtr = std::shared_ptr<FormMcp>;

// A whole number clamped to 1..30; anything else is 5.
int minutosFormMcp(const std::string& texto) {
  std::string s = base::aparar(texto);
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  long long n = 0;
  const auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (s.empty() || fim != s.data() + s.size()) return 5;
  if (erro == std::errc::result_out_of_range) return s[0] == '-' ? 1 : 30;
  if (erro != std::errc()) return 5;
  return static_cast<int>(std::clamp<long long>(n, 1, 30));
}

base::Tarefa<void> salvarFormMcp(WidgetVivo origem, std::optional<ServidorMcp> editado,
                                 std::optional<ItemDaLoja> item, CamposFormMcp c) {
  const std::string nome = base::aparar(c.nome);
  if (nome.empty()) co_return;
  const int minutos = minutosFormMcp(c.minutos);
  std::string comando = base::aparar(c.comando);
  if (c.local && item && item->instalacaoNpmGerenciada()) {
    auto preparo = prepararPacoteLocal(*item, comando);
    const std::optional<std::string> pronto = co_await std::move(preparo);
    if (!pronto) co_return;
    comando = *pronto;
  }
  ServidorMcp s;
  s.nome = nome;
  s.slugFixo = item ? item->slug : editado ? editado->slug() : std::string();
  s.url = c.local ? std::string() : base::aparar(c.url);
  s.token = c.local ? std::string() : base::aparar(c.token);
  s.tokenNoCofre = false;
  s.comando = c.local ? comando : std::string();
  s.versaoCatalogo = item ? item->versaoNpm : editado ? editado->versaoCatalogo : std::string();
  s.referenciaLocal = false;
  s.aparelhoOrigem.clear();
  s.ligado = true;
  s.exclusivo = c.exclusivo;
  s.permiteProjetoLocal = c.projetoLocal && !c.exclusivo;
  s.permiteProjetoRemoto = c.projetoRemoto && !c.exclusivo;
  s.timeoutFerramentaSegundos = minutos * 60;
  // The address fence speaks through `adicionar`: a refused address stores nothing.
  auto adicao = Mcp::instance().adicionar(s, item.has_value());
  const std::optional<std::string> falha = co_await std::move(adicao);
  if (falha) {
    if (origem) avisarResultado(t(base::semPrefixoDeExcecao(*falha)));
    co_return;
  }
  auto categoria =
      Mcp::instance().definirCategoria(s.slug(), c.utilidade ? CategoriaMcp::utilidade : CategoriaMcp::sistema);
  co_await std::move(categoria);
  // Plain http to another machine is allowed without a token, but said.
  if (!s.url.empty()) {
    if (auto aviso = CercaMcp::aviso(s.url); aviso && origem) avisarResultado(t(aviso->c_str()));
  }
}

void lerCamposFormMcp(FormMcp& f) {
  f.campos.nome = gtk_entry_get_text(GTK_ENTRY(f.nome));
  f.campos.url = gtk_entry_get_text(GTK_ENTRY(f.url));
  f.campos.token = gtk_entry_get_text(GTK_ENTRY(f.token));
  f.campos.comando = gtk_entry_get_text(GTK_ENTRY(f.comando));
  f.campos.minutos = gtk_entry_get_text(GTK_ENTRY(f.minutos));
}

// Shows the fields of the chosen mode and the texts of the current choices.
void mostrarEstadoFormMcp(FormMcp& f) {
  gtk_widget_set_visible(f.remotos, !f.campos.local);
  gtk_widget_set_visible(f.locais, f.campos.local);
  gtk_label_set_text(GTK_LABEL(f.textoDaCategoria),
                     f.campos.utilidade
                         ? t("Documentação, agenda, busca: pode entrar no meio de uma conversa, mas depois de usado não "
                             "sai dela.")
                         : t("Máquina, VPS, banco ou painel: depois da primeira mensagem fica fixo na conversa. Para "
                             "usar outro, abra uma nova conversa."));
  gtk_widget_set_sensitive(f.projetoLocal, !f.campos.exclusivo);
  gtk_widget_set_sensitive(f.projetoRemoto, !f.campos.exclusivo);
}

GtkWidget* campoFormMcp(GtkWidget* coluna, const char* nome, const std::string& rotulo, const std::string& valor,
                        const char* dica) {
  GtkWidget* l = gtk_label_new(rotulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_box_pack_start(GTK_BOX(coluna), l, FALSE, FALSE, 0);
  GtkWidget* e = gtk_entry_new();
  gtk_widget_set_name(e, nome);
  gtk_entry_set_text(GTK_ENTRY(e), valor.c_str());
  if (dica) gtk_entry_set_placeholder_text(GTK_ENTRY(e), dica);
  gtk_label_set_mnemonic_widget(GTK_LABEL(l), e);
  atk_object_set_name(gtk_widget_get_accessible(e), rotulo.c_str());
  gtk_box_pack_start(GTK_BOX(coluna), e, FALSE, FALSE, 0);
  return e;
}

// Two linked toggles, one of them down; `aoEscolher` gets whether the second is.
GtkWidget* escolhaFormMcp(const char* nome, std::pair<const char*, std::string> a, std::pair<const char*, std::string> b,
                          const char* iconeA, const char* iconeB, bool segunda, std::function<void(bool)> aoEscolher) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(caixa, nome);
  gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "linked");
  GtkWidget* primeiro = gtk_radio_button_new_with_label(nullptr, a.second.c_str());
  GtkWidget* outro = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(primeiro), b.second.c_str());
  int i = 0;
  for (GtkWidget* r : {primeiro, outro}) {
    gtk_widget_set_name(r, i == 0 ? a.first : b.first);
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(r), FALSE);
    const char* icone = i == 0 ? iconeA : iconeB;
    if (icone) {
      gtk_button_set_image(GTK_BUTTON(r), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU));
      gtk_button_set_always_show_image(GTK_BUTTON(r), TRUE);
    }
    gtk_box_pack_start(GTK_BOX(caixa), r, TRUE, TRUE, 0);
    ++i;
  }
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(segunda ? outro : primeiro), TRUE);
  g_signal_connect_data(outro, "toggled", G_CALLBACK(+[](GtkToggleButton* t, gpointer d) {
                          (*static_cast<std::function<void(bool)>*>(d))(gtk_toggle_button_get_active(t) != FALSE);
                        }),
                        new std::function<void(bool)>(std::move(aoEscolher)),
                        [](gpointer d, GClosure*) { delete static_cast<std::function<void(bool)>*>(d); },
                        GConnectFlags{});
  return caixa;
}

GtkWidget* chaveFormMcp(GtkWidget* coluna, const char* nome, const std::string& titulo, const std::string& subtitulo,
                        bool valor, std::function<void(bool)> aoMudar) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* l = gtk_label_new(titulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_box_pack_start(GTK_BOX(textos), l, FALSE, FALSE, 0);
  if (!subtitulo.empty()) {
    GtkWidget* s = gtk_label_new(subtitulo.c_str());
    gtk_label_set_xalign(GTK_LABEL(s), 0);
    gtk_label_set_line_wrap(GTK_LABEL(s), TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(s), "dim-label");
    gtk_box_pack_start(GTK_BOX(textos), s, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  GtkWidget* chave = gtk_switch_new();
  gtk_widget_set_name(chave, nome);
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  gtk_switch_set_active(GTK_SWITCH(chave), valor);
  atk_object_set_name(gtk_widget_get_accessible(chave), titulo.c_str());
  g_signal_connect_data(chave, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
                          (*static_cast<std::function<void(bool)>*>(d))(gtk_switch_get_active(GTK_SWITCH(o)) != FALSE);
                        }),
                        new std::function<void(bool)>(std::move(aoMudar)),
                        [](gpointer d, GClosure*) { delete static_cast<std::function<void(bool)>*>(d); },
                        GConnectFlags{});
  gtk_box_pack_start(GTK_BOX(linha), chave, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linha, FALSE, FALSE, 0);
  return chave;
}

GtkWidget* conteudoFormMcp(const FormPtr& f, std::function<void()> fechar) {
  const ServidorMcp* s = f->servidor ? &*f->servidor : nullptr;
  const ItemDaLoja* item = f->item ? &*f->item : nullptr;
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 18);
  GtkWidget* titulo = rotuloEstilizado(t("Servidor MCP"), "font-weight: bold; font-size: 17px;");
  gtk_widget_set_name(titulo, "mcp-form-titulo");
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
  f->nome = campoFormMcp(coluna, "mcp-form-nome", t("Nome"), s ? s->nome : item ? item->nome : "", nullptr);

  std::weak_ptr<FormMcp> fraco = f;
  gtk_box_pack_start(GTK_BOX(coluna),
                     escolhaFormMcp("mcp-form-modo", {"mcp-form-remoto", t("Remoto (URL)")},
                                    {"mcp-form-local", t("Local (comando)")}, nullptr, nullptr, f->campos.local,
                                    [fraco](bool local) {
                                      if (auto f = fraco.lock()) {
                                        f->campos.local = local;
                                        mostrarEstadoFormMcp(*f);
                                      }
                                    }),
                     FALSE, FALSE, 0);
  f->locais = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  f->comando = campoFormMcp(f->locais, "mcp-form-comando", t("Comando"), s ? s->comando : item ? item->comando : "",
                            "npx -y @modelcontextprotocol/server-filesystem C:\\projetos");
  gtk_box_pack_start(GTK_BOX(coluna), f->locais, FALSE, FALSE, 0);
  f->remotos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  f->url = campoFormMcp(f->remotos, "mcp-form-url", "URL", s ? s->url : item ? item->url : "",
                        "https://exemplo.com/mcp");
  f->token = campoFormMcp(f->remotos, "mcp-form-token", t("Token (se precisar)"), s ? s->token : "", nullptr);
  gtk_entry_set_visibility(GTK_ENTRY(f->token), FALSE);
  gtk_box_pack_start(GTK_BOX(coluna), f->remotos, FALSE, FALSE, 0);

  const long minutos = std::lround((s ? s->timeoutFerramentaSegundos : 300) / 60.0);
  f->minutos = campoFormMcp(coluna, "mcp-form-minutos", t("Tempo máximo por ferramenta (minutos)"),
                            std::to_string(minutos), nullptr);
  gtk_entry_set_input_purpose(GTK_ENTRY(f->minutos), GTK_INPUT_PURPOSE_DIGITS);
  GtkWidget* ajuda = gtk_label_new(t("Consultas lentas podem usar de 1 a 30 minutos. O aperto de mão continua limitado "
                                     "a 30 segundos."));
  gtk_label_set_xalign(GTK_LABEL(ajuda), 0);
  gtk_label_set_line_wrap(GTK_LABEL(ajuda), TRUE);
  gtk_label_set_lines(GTK_LABEL(ajuda), 2);
  gtk_style_context_add_class(gtk_widget_get_style_context(ajuda), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), ajuda, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(coluna), rotuloEstilizado(t("O que este MCP alcança"), "font-weight: 600;"), FALSE, FALSE,
                     6);
  gtk_box_pack_start(GTK_BOX(coluna),
                     escolhaFormMcp("mcp-categoria", {"mcp-categoria-sistema", t("Sistema")},
                                    {"mcp-categoria-utilidade", t("Utilidade")}, "network-server-symbolic",
                                    "application-x-addon-symbolic", f->campos.utilidade,
                                    [fraco](bool utilidade) {
                                      if (auto f = fraco.lock()) {
                                        f->campos.utilidade = utilidade;
                                        mostrarEstadoFormMcp(*f);
                                      }
                                    }),
                     FALSE, FALSE, 0);
  f->textoDaCategoria = gtk_label_new("");
  gtk_widget_set_name(f->textoDaCategoria, "mcp-categoria-texto");
  gtk_label_set_xalign(GTK_LABEL(f->textoDaCategoria), 0);
  gtk_label_set_line_wrap(GTK_LABEL(f->textoDaCategoria), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(f->textoDaCategoria), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), f->textoDaCategoria, FALSE, FALSE, 0);

  auto guardar = [fraco](bool CamposFormMcp::*campo) {
    return [fraco, campo](bool v) {
      if (auto f = fraco.lock()) {
        f->campos.*campo = v;
        mostrarEstadoFormMcp(*f);
      }
    };
  };
  chaveFormMcp(coluna, "mcp-form-exclusivo", t("Uso exclusivo nesta conversa"),
               t("Não mistura este MCP com outras ferramentas ou conectores."), f->campos.exclusivo,
               guardar(&CamposFormMcp::exclusivo));
  f->projetoLocal = chaveFormMcp(coluna, "mcp-form-projeto-local", t("Permitir com projeto local"), "",
                                 f->campos.projetoLocal, guardar(&CamposFormMcp::projetoLocal));
  f->projetoRemoto = chaveFormMcp(coluna, "mcp-form-projeto-remoto", t("Permitir com servidor remoto"), "",
                                  f->campos.projetoRemoto, guardar(&CamposFormMcp::projetoRemoto));
  GtkWidget* nota = gtk_label_new(
      sincronizacaoDaConta(f->estado).syncProvider()
          ? t("MCP remoto acompanha a sua conta e o token fica cifrado no cofre. MCP por comando continua somente neste "
              "computador. Cada uso passa pela sua permissão.")
          : t("Entre na sua conta para sincronizar MCPs remotos entre os seus aparelhos. MCP por comando continua "
              "somente neste computador."));
  gtk_widget_set_name(nota, "mcp-form-nota");
  gtk_label_set_xalign(GTK_LABEL(nota), 0);
  gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(nota), "dim-label");
  gtk_box_pack_start(GTK_BOX(coluna), nota, FALSE, FALSE, 6);

  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_END);
  GtkWidget* cancelar = gtk_button_new_with_label(t("Cancelar"));
  gtk_widget_set_name(cancelar, "mcp-form-cancelar");
  gtk::aoClicar(cancelar, fechar);
  GtkWidget* salvar = gtk_button_new_with_label(t("Salvar"));
  gtk_widget_set_name(salvar, "mcp-form-salvar");
  gtk_style_context_add_class(gtk_widget_get_style_context(salvar), "suggested-action");
  gtk::aoClicar(salvar, [fraco, fechar] {
    auto f = fraco.lock();
    if (!f) return;
    lerCamposFormMcp(*f);
    // Read before closing: the panel takes the fields with it.
    auto tarefa = salvarFormMcp(f->origem, f->servidor, f->item, f->campos);
    fechar();
    base::disparar(std::move(tarefa), "salvar o servidor MCP");
  });
  gtk_box_pack_start(GTK_BOX(botoes), cancelar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(botoes), salvar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), botoes, FALSE, FALSE, 4);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), coluna);
  // The fields of the other mode stay made and keep their text while hidden.
  gtk_widget_show_all(rolagem);
  mostrarEstadoFormMcp(*f);
  gtk_widget_set_no_show_all(f->remotos, TRUE);
  gtk_widget_set_no_show_all(f->locais, TRUE);
  return rolagem;
}

} // namespace

void abrirFormularioMcp(AppState& estado, GtkWidget* origem, std::optional<ServidorMcp> servidor,
                        std::optional<ItemDaLoja> item) {
  auto f = std::make_shared<FormMcp>(FormMcp{.estado = estado, .origem = WidgetVivo(origem), .servidor = servidor,
                                             .item = item});
  const ServidorMcp* s = servidor ? &*servidor : nullptr;
  const ItemDaLoja* i = item ? &*item : nullptr;
  f->campos.local = s ? !s->comando.empty() : i ? i->local() : false;
  f->campos.exclusivo = s ? s->exclusivo : i ? i->exclusivo : false;
  f->campos.utilidade = s && Mcp::instance().categoriaDe(s->slug()) == CategoriaMcp::utilidade;
  f->campos.projetoLocal = s ? s->permiteProjetoLocal : i ? i->permiteProjetoLocal : false;
  f->campos.projetoRemoto = s ? s->permiteProjetoRemoto : i ? i->permiteProjetoRemoto : false;
  // The panel holds the form's state until it closes.
  GtkWidget* painel = largura::abrirPainel([f](std::function<void()> fechar) { return conteudoFormMcp(f, fechar); },
                                           {.largura = 480, .altura = 650, .nome = "mcp-formulario"});
  g_object_set_data_full(G_OBJECT(painel), "zerezi-formulario-mcp", new FormPtr(f),
                         [](gpointer d) { delete static_cast<FormPtr*>(d); });
}

} // namespace zerezi
