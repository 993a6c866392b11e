#include "ui/governanca/publico/permissoes_page.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "base/tarefa.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/oficial/turno/runtime_oficial.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/permissoes/politica.hpp"
#include "core/previa/previa.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/escolher_projeto/escolher_projeto.hpp"
#include "ui/governanca/historico_permissoes.hpp"
#include "ui/governanca/permissoes_page_privado.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace permissoes_page {

void instalarEstilos() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(".permissoes-erro, .permissoes-erro label { color: @error_color; }\n"
                           ".permissoes-verde { color: #16A34A; }\n"
                           ".permissoes-mono { font-family: monospace; }\n"
                           ".permissoes-pequeno { font-size: 0.85em; }\n"
                           ".permissoes-quadro { background-color: alpha(@theme_selected_bg_color, 0.12);"
                           " border-radius: 13px; padding: 12px; }\n"
                           "button.permissoes-perigo { background-image: none; background-color: @error_color;"
                           " color: white; }\n");
}

void comClasse(GtkWidget* w, const char* classe) { gtk_style_context_add_class(gtk_widget_get_style_context(w), classe); }

} // namespace permissoes_page

namespace {

using permissoes_page::comClasse;


struct PagPorta {
  Capacidade capacidade;
  const char* descricao;
};

constexpr PagPorta kPagPrimeiras[] = {
    {Capacidade::terminalLocal, "Rodar comandos neste computador. É a porta mais perigosa: comando errado apaga arquivo "
                                "de verdade, e não há desfazer."},
    {Capacidade::terminalSsh, "Rodar comandos no servidor conectado. Mesmo aviso, com o agravante de que ali costuma "
                              "estar o que está no ar."},
    {Capacidade::redeExterna, "Permitir que comandos de uma tarefa acessem internet, repositórios, registries ou outros "
                              "serviços. Em “Perguntar”, a autorização vale somente para o destino e a tarefa atuais."},
    {Capacidade::arquivos, "Ler e escrever arquivos nas pastas que você abrir."},
    {Capacidade::mcp, "Usar ferramentas de servidores MCP que você cadastrou. O que elas fazem é código de terceiro: "
                      "confie no servidor antes de liberar a porta."},
    {Capacidade::agentes, "Delegar uma parte do pedido a outro ciclo de IA enquanto esta conversa continua. O "
                          "trabalhador herda o motor, o projeto, os MCPs e todas as portas desta conversa; também "
                          "consome o seu plano ou a sua API."},
    {Capacidade::obsidian, "Buscar e ler notas do cofre do Obsidian que você conectou. Gravar no cofre (criar nota, "
                           "acrescentar, nota do dia) passa por esta porta."},
    {Capacidade::mensagens, "Ler e resumir as conversas da sua caixa Mensagens, que ficam neste aparelho. Enviar uma "
                            "mensagem a um contato sempre mostra a prévia e espera o seu sim, em qualquer política."},
};

constexpr PagPorta kPagSegundas[] = {
    {Capacidade::navegador, "Deixar a IA abrir um endereço e ler o texto da página. Ela só alcança sites da internet — "
                            "nunca a sua rede de casa nem o próprio aparelho."},
    {Capacidade::aplicativos, "Abrir arquivos e links em aplicativos instalados, como o navegador padrão ou o Google "
                              "Chrome. Isto não libera terminal nem permite instalar programas."},
};

struct PagPosicao {
  Permissao permissao;
  const char* rotulo;
  const char* icone;
};

constexpr PagPosicao kPagPosicoes[] = {
    {Permissao::negar, "Bloqueado", "action-unavailable-symbolic"},
    {Permissao::perguntar, "Perguntar sempre", "dialog-question-symbolic"},
    {Permissao::permitir, "Liberado", "object-select-symbolic"},
};

struct PagDestino {
  DestinoPrevia destino;
  const char* rotulo;
};

constexpr PagDestino kPagDestinos[] = {
    {DestinoPrevia::zerezi, "Zerezi"},
    {DestinoPrevia::navegadorPadrao, "Navegador padrão"},
    {DestinoPrevia::edge, "Microsoft Edge"},
    {DestinoPrevia::chrome, "Google Chrome"},
};

constexpr char kPagLiberadoQuerDizer[] =
    "Liberado quer dizer que a IA faz sem perguntar, toda vez. Você pode voltar atrás aqui a qualquer momento.";
constexpr char kPagAcessoCompletoNota[] =
    "Isto libera todas as portas de uma vez, inclusive rodar comando. Você pode voltar atrás aqui a qualquer momento.";
constexpr char kPagLiberarTudoTexto[] = "A IA passa a rodar comandos no seu computador e no servidor, abrir sites e "
                                        "mexer em arquivos, sem perguntar nada. Comando apaga arquivo de verdade e não "
                                        "há desfazer.";

const char* pagDescricao(Capacidade c) {
  for (const auto& p : kPagPrimeiras)
    if (p.capacidade == c) return p.descricao;
  for (const auto& p : kPagSegundas)
    if (p.capacidade == c) return p.descricao;
  return "";
}

struct Pagina {
  GtkWidget* raiz = nullptr;
  GtkWidget* abas = nullptr;
  GtkWidget* abaHistorico = nullptr;
  GtkWidget* portas = nullptr; // the doors list, drawn again on each change
  bool lendo = false;
  guint ocioso = 0;
  base::Ouvivel::Id ouvinte = 0;
  base::Ouvivel::Id ouvinteDosProjetos = 0; // another project, other permissions
  // The page's confirmations: they end when it is destroyed.
  std::unique_ptr<base::EscopoDeTarefas> tarefas = std::make_unique<base::EscopoDeTarefas>();
};

void pagDesenhar(Pagina& p);

// From the loop: the control that asked is one the draw replaces.
void pagAgendar(Pagina& p) {
  if (p.ocioso) return;
  p.ocioso = g_idle_add(+[](gpointer d) -> gboolean {
    auto* p = static_cast<Pagina*>(d);
    p->ocioso = 0;
    pagDesenhar(*p);
    return G_SOURCE_REMOVE;
  }, &p);
}

GtkWidget* pagRotulo(const std::string& texto, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 80);
  if (nome) gtk_widget_set_name(l, nome);
  return l;
}

GtkWidget* pagTitulo(const char* texto) {
  GtkWidget* l = pagRotulo(t(texto));
  PangoAttrList* a = pango_attr_list_new();
  pango_attr_list_insert(a, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  gtk_label_set_attributes(GTK_LABEL(l), a);
  pango_attr_list_unref(a);
  return l;
}

GtkWidget* pagDica(const char* texto) {
  GtkWidget* l = pagRotulo(t(texto));
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

// Yes only for the filled button; closing the dialog is a no.
base::Tarefa<bool> pagConfirmar(GtkWidget* origem, std::string titulo, std::string texto, const char* sim,
                                const char* nome, bool perigo) {
  GtkWidget* janela = gtk_widget_get_toplevel(origem);
  GtkWidget* d = gtk_message_dialog_new(GTK_IS_WINDOW(janela) ? GTK_WINDOW(janela) : nullptr,
                                        static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                        GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", titulo.c_str());
  gtk_widget_set_name(d, nome);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(d), "%s", texto.c_str());
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, "confirmar-cancelar");
  GtkWidget* b = gtk_dialog_add_button(GTK_DIALOG(d), t(sim), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(b, "confirmar-sim");
  comClasse(b, perigo ? "permissoes-perigo" : GTK_STYLE_CLASS_SUGGESTED_ACTION);
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  dialogos::AguardaResposta espera(d, std::nullopt);
  const int resposta = co_await espera;
  co_return resposta == GTK_RESPONSE_ACCEPT;
}

base::Tarefa<void> pagMudar(Pagina* p, Capacidade c, Permissao v) {
  if (v == Permissao::permitir) {
    const std::string titulo = std::string(t("Liberar")) + ": " + t(nomeDe(c));
    const std::string texto = std::string(t(pagDescricao(c))) + "\n\n" + t(kPagLiberadoQuerDizer);
    auto pergunta = pagConfirmar(p->raiz, titulo, texto, "Liberar", "confirmar-liberar-porta", false);
    if (!co_await std::move(pergunta)) {
      pagAgendar(*p); // the segment goes back to the door's setting
      co_return;
    }
  }
  // Saved even if the page goes meanwhile; its listener redraws.
  base::disparar(Permissoes::instance().definir(c, v), "porta da permissão");
}

base::Tarefa<void> pagAplicarPolitica(Pagina* p, Politica politica) {
  if (politica == Politica::acessoCompleto) {
    const std::string texto = std::string(t(subtituloDaPolitica(kNomesDasPoliticas[2]))) + "\n\n" +
                              t(kPagAcessoCompletoNota) + "\n\n" + t(kAvisoDoAcessoCompletoNosRuntimes);
    auto pergunta = pagConfirmar(p->raiz, t("Acesso completo"), texto, "Liberar tudo", "confirmar-acesso-completo", false);
    if (!co_await std::move(pergunta)) {
      pagAgendar(*p);
      co_return;
    }
  }
  base::disparar(Permissoes::instance().aplicar(politica), "política de aprovação");
}

base::Tarefa<void> pagLiberarTudo(Pagina* p) {
  auto pergunta = pagConfirmar(p->raiz, t("Liberar tudo?"), t(kPagLiberarTudoTexto), "Liberar tudo",
                               "confirmar-liberar-tudo", true);
  if (co_await std::move(pergunta)) base::disparar(Permissoes::instance().liberarTudo(), "liberar tudo");
}

base::Tarefa<void> pagAdicionarPasta(Pagina* p) {
  auto escolha = escolherPastaNoSistema(p->raiz);
  const std::optional<std::string> pasta = co_await std::move(escolha);
  if (pasta) base::disparar(Permissoes::instance().adicionarPasta(*pasta), "pasta da cerca");
}

// A radio button with a title and a line under it.
GtkWidget* pagLinhaDoPreset(Pagina& p, GSList* grupo, const NomeDaPolitica& preset, bool marcada) {
  GtkWidget* b = gtk_radio_button_new(grupo);
  gtk_widget_set_name(b, (std::string("politica-") + nomeDe(preset.politica)).c_str());
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = pagTitulo(preset.titulo);
  if (preset.politica == Politica::acessoCompleto) comClasse(titulo, "permissoes-erro");
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), pagDica(subtituloDaPolitica(preset)), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), textos);
  atk_object_set_name(gtk_widget_get_accessible(b), t(preset.titulo));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), marcada);
  g_object_set_data(G_OBJECT(b), "zerezi-politica", GINT_TO_POINTER(static_cast<int>(preset.politica)));
  g_signal_connect(b, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                     auto* p = static_cast<Pagina*>(d);
                     if (p->lendo || !gtk_toggle_button_get_active(b)) return;
                     const auto politica = static_cast<Politica>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "zerezi-politica")));
                     p->tarefas->disparar(pagAplicarPolitica(p, politica), "política de aprovação");
                   }),
                   &p);
  return b;
}

// Name, description and the three-way control of one door.
GtkWidget* pagControlesDaPorta(Pagina& p, const PagPorta& porta) {
  const Capacidade c = porta.capacidade;
  GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(bloco, (std::string("porta-") + idDe(c)).c_str());
  gtk_box_pack_start(GTK_BOX(bloco), pagTitulo(nomeDe(c)), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bloco), pagDica(porta.descricao), FALSE, FALSE, 0);
  GtkWidget* segmentos = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  comClasse(segmentos, GTK_STYLE_CLASS_LINKED);
  gtk_widget_set_halign(segmentos, GTK_ALIGN_START);
  const Permissao atual = Permissoes::instance().de(c);
  GSList* grupo = nullptr;
  for (const auto& pos : kPagPosicoes) {
    GtkWidget* b = gtk_radio_button_new(grupo);
    grupo = gtk_radio_button_get_group(GTK_RADIO_BUTTON(b));
    // Drawn as a segment: the pressed look marks the choice, no check mark.
    gtk_toggle_button_set_mode(GTK_TOGGLE_BUTTON(b), FALSE);
    gtk_widget_set_name(b, (std::string("porta-") + idDe(c) + "-" + nomeDe(pos.permissao)).c_str());
    GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(conteudo), gtk_image_new_from_icon_name(pos.icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(conteudo), gtk_label_new(t(pos.rotulo)), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(b), conteudo);
    const std::string acessivel = std::string(t(nomeDe(c))) + ": " + t(pos.rotulo);
    atk_object_set_name(gtk_widget_get_accessible(b), acessivel.c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), pos.permissao == atual);
    g_object_set_data(G_OBJECT(b), "zerezi-capacidade", GINT_TO_POINTER(static_cast<int>(c)));
    g_object_set_data(G_OBJECT(b), "zerezi-permissao", GINT_TO_POINTER(static_cast<int>(pos.permissao)));
    g_signal_connect(b, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                       auto* p = static_cast<Pagina*>(d);
                       if (p->lendo || !gtk_toggle_button_get_active(b)) return;
                       const auto c = static_cast<Capacidade>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "zerezi-capacidade")));
                       const auto v = static_cast<Permissao>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "zerezi-permissao")));
                       p->tarefas->disparar(pagMudar(p, c, v), "porta da permissão");
                     }),
                     &p);
    gtk_box_pack_start(GTK_BOX(segmentos), b, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(bloco), segmentos, FALSE, FALSE, 2);
  return bloco;
}

GtkWidget* pagDestinoDaPrevia(Pagina& p) {
  GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(bloco), pagTitulo("Destino padrão dos testes HTML"), FALSE, FALSE, 0);
  gtk_box_pack_start(
      GTK_BOX(bloco),
      pagDica("O botão principal de testar usa este destino. Em Revisar, os dois destinos continuam disponíveis."),
      FALSE, FALSE, 0);
  GtkWidget* escolha = gtk_combo_box_text_new();
  gtk_widget_set_name(escolha, "destino-previa");
  atk_object_set_name(gtk_widget_get_accessible(escolha), t("Destino padrão dos testes HTML"));
  gtk_widget_set_halign(escolha, GTK_ALIGN_START);
  for (const auto& d : kPagDestinos) gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(escolha), nomeDe(d.destino), t(d.rotulo));
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(escolha), nomeDe(Previa::destinoPadrao(Store::instance())));
  g_signal_connect(escolha, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
                     if (static_cast<Pagina*>(d)->lendo) return;
                     const char* id = gtk_combo_box_get_active_id(c);
                     for (const auto& dest : kPagDestinos)
                       if (id && std::string(id) == nomeDe(dest.destino))
                         base::disparar(Previa::definirDestinoPadrao(Store::instance(), dest.destino),
                                        "destino da prévia");
                   }),
                   &p);
  gtk_box_pack_start(GTK_BOX(bloco), escolha, FALSE, FALSE, 0);
  return bloco;
}

GtkWidget* pagCerca(Pagina& p) {
  auto& permissoes = Permissoes::instance();
  GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), pagTitulo("Limitar arquivos a estas pastas"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos),
                     pagDica("Com isto ligado, a IA só lê e escreve dentro das pastas da lista. Ligado e sem nenhuma "
                             "pasta, ela não mexe em arquivo nenhum. Vale para os arquivos que o app abre — comando de "
                             "terminal continua indo aonde o terminal alcança."),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  GtkWidget* chave = gtk_switch_new();
  gtk_widget_set_name(chave, "limitar-arquivos");
  atk_object_set_name(gtk_widget_get_accessible(chave), t("Limitar arquivos a estas pastas"));
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  const bool ligada = permissoes.cerca();
  gtk_switch_set_active(GTK_SWITCH(chave), ligada);
  g_signal_connect(chave, "notify::active", G_CALLBACK(+[](GObject* s, GParamSpec*, gpointer d) {
                     if (static_cast<Pagina*>(d)->lendo) return;
                     base::disparar(Permissoes::instance().ligarCerca(gtk_switch_get_active(GTK_SWITCH(s))),
                                    "cerca de pastas");
                   }),
                   &p);
  gtk_box_pack_start(GTK_BOX(linha), chave, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bloco), linha, FALSE, FALSE, 0);
  if (!ligada) return bloco;

  const auto pastas = permissoes.pastas();
  if (pastas.empty()) {
    GtkWidget* aviso = pagRotulo(t("Nenhuma pasta liberada — a IA não mexe em arquivo nenhum."), "cerca-sem-pastas");
    comClasse(aviso, "permissoes-erro");
    gtk_box_pack_start(GTK_BOX(bloco), aviso, FALSE, FALSE, 0);
  }
  for (std::size_t i = 0; i < pastas.size(); ++i) {
    GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_name(l, ("pasta-da-cerca-" + std::to_string(i)).c_str());
    gtk_box_pack_start(GTK_BOX(l), gtk_image_new_from_icon_name("folder-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
    GtkWidget* caminho = pagRotulo(pastas[i], "pasta-da-cerca-caminho");
    gtk_label_set_line_wrap_mode(GTK_LABEL(caminho), PANGO_WRAP_WORD_CHAR);
    gtk_box_pack_start(GTK_BOX(l), caminho, TRUE, TRUE, 0);
    GtkWidget* tirar = gtk::botaoDeIcone("window-close-symbolic", "tirar-pasta", t("Tirar da lista"));
    gtk::aoClicar(tirar, [pasta = pastas[i]] {
      base::disparar(Permissoes::instance().removerPasta(pasta), "pasta da cerca");
    });
    gtk_box_pack_start(GTK_BOX(l), tirar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bloco), l, FALSE, FALSE, 0);
  }
  GtkWidget* adicionar = gtk_button_new_with_label(t("Adicionar pasta"));
  gtk_widget_set_name(adicionar, "adicionar-pasta");
  gtk_widget_set_halign(adicionar, GTK_ALIGN_START);
  gtk::aoClicar(adicionar, [&p] { p.tarefas->disparar(pagAdicionarPasta(&p), "pasta da cerca"); });
  gtk_box_pack_start(GTK_BOX(bloco), adicionar, FALSE, FALSE, 0);
  return bloco;
}

GtkWidget* pagBotoesDeTudo(Pagina& p) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_set_homogeneous(GTK_BOX(linha), TRUE);
  GtkWidget* bloquear = gtk_button_new_with_label(t("Bloquear tudo"));
  gtk_widget_set_name(bloquear, "bloquear-tudo");
  gtk_button_set_image(GTK_BUTTON(bloquear), gtk_image_new_from_icon_name("changes-prevent-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(bloquear), TRUE);
  // Narrowing takes effect at once.
  gtk::aoClicar(bloquear, [] { base::disparar(Permissoes::instance().bloquearTudo(), "bloquear tudo"); });
  GtkWidget* liberar = gtk_button_new_with_label(t("Liberar tudo"));
  gtk_widget_set_name(liberar, "liberar-tudo");
  gtk_button_set_image(GTK_BUTTON(liberar), gtk_image_new_from_icon_name("changes-allow-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(liberar), TRUE);
  comClasse(liberar, "permissoes-erro");
  gtk::aoClicar(liberar, [&p] { p.tarefas->disparar(pagLiberarTudo(&p), "liberar tudo"); });
  gtk_box_pack_start(GTK_BOX(linha), bloquear, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linha), liberar, TRUE, TRUE, 0);
  return linha;
}

void pagSeparar(GtkWidget* coluna) {
  gtk_box_pack_start(GTK_BOX(coluna), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 8);
}

void pagDesenhar(Pagina& p) {
  auto& permissoes = Permissoes::instance();
  const auto historico = permissoes.historico();
  const std::string aba =
      historico.empty() ? t("Histórico") : std::string(t("Histórico")) + " " + std::to_string(historico.size());
  gtk::definirTexto(p.abaHistorico, aba);

  p.lendo = true;
  GtkWidget* coluna = p.portas;
  gtk::esvaziar(coluna);
  GtkWidget* quadro = pagRotulo(t("Aqui você decide o que a IA pode fazer no seu computador. De fábrica o terminal vem "
                                  "bloqueado: um programa de conversa não deveria poder rodar comando na sua máquina sem "
                                  "você mandar."));
  comClasse(quadro, "permissoes-quadro");
  gtk_box_pack_start(GTK_BOX(coluna), quadro, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(coluna), pagTitulo("Política de aprovação"), FALSE, FALSE, 4);
  gtk_box_pack_start(GTK_BOX(coluna), pagDica("Um atalho para as portas abaixo. Mexer numa delas vira \"Personalizado\"."),
                     FALSE, FALSE, 0);
  const std::optional<Politica> atual = permissoes.politica();
  // A radio group always holds one choice: this hidden one stands for none.
  GtkWidget* nenhuma = gtk_radio_button_new(nullptr);
  gtk_widget_set_name(nenhuma, "politica-nenhuma");
  atk_object_set_name(gtk_widget_get_accessible(nenhuma), t("Personalizado"));
  gtk_widget_set_no_show_all(nenhuma, TRUE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(nenhuma), !atual);
  gtk_box_pack_start(GTK_BOX(coluna), nenhuma, FALSE, FALSE, 0);
  for (const auto& preset : kNomesDasPoliticas)
    gtk_box_pack_start(GTK_BOX(coluna),
                       pagLinhaDoPreset(p, gtk_radio_button_get_group(GTK_RADIO_BUTTON(nenhuma)), preset,
                                        atual == preset.politica),
                       FALSE, FALSE, 0);
  if (!atual)
    gtk_box_pack_start(GTK_BOX(coluna),
                       pagRotulo(t("Personalizado — as portas abaixo não seguem nenhum atalho."), "politica-personalizada"),
                       FALSE, FALSE, 0);

  pagSeparar(coluna);
  gtk_box_pack_start(GTK_BOX(coluna), pagTitulo("Computador, arquivos e integrações"), FALSE, FALSE, 0);
  for (const auto& porta : kPagPrimeiras) gtk_box_pack_start(GTK_BOX(coluna), pagControlesDaPorta(p, porta), FALSE, FALSE, 6);

  pagSeparar(coluna);
  gtk_box_pack_start(GTK_BOX(coluna), pagTitulo("Navegador e programas"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), pagDica("Separe o que abre dentro do Zerezi do que inicia outro programa no aparelho."),
                     FALSE, FALSE, 0);
  for (const auto& porta : kPagSegundas) gtk_box_pack_start(GTK_BOX(coluna), pagControlesDaPorta(p, porta), FALSE, FALSE, 6);
  gtk_box_pack_start(GTK_BOX(coluna), pagDestinoDaPrevia(p), FALSE, FALSE, 6);

  pagSeparar(coluna);
  gtk_box_pack_start(GTK_BOX(coluna), pagCerca(p), FALSE, FALSE, 0);
  pagSeparar(coluna);
  gtk_box_pack_start(GTK_BOX(coluna), pagBotoesDeTudo(p), FALSE, FALSE, 0);
  gtk_widget_show_all(coluna);
  p.lendo = false;
}

GtkWidget* pagAba(Pagina& p, GtkWidget* conteudo, const char* texto, const char* nome) {
  GtkWidget* rotulo = gtk_label_new(t(texto));
  gtk_widget_set_name(rotulo, nome);
  gtk_notebook_append_page(GTK_NOTEBOOK(p.abas), conteudo, rotulo);
  return rotulo;
}

} // namespace

GtkWidget* PermissoesPage() {
  permissoes_page::instalarEstilos();
  auto* p = new Pagina();
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  p->raiz = raiz;
  gtk_widget_set_name(raiz, "pagina-de-permissoes");
  GtkWidget* titulo = gtk_label_new(t("Permissões"));
  gtk_widget_set_name(titulo, "permissoes-titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_widget_set_margin_start(titulo, 16);
  gtk_widget_set_margin_top(titulo, 12);
  gtk_widget_set_margin_bottom(titulo, 8);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "title-2");
  gtk_box_pack_start(GTK_BOX(raiz), titulo, FALSE, FALSE, 0);

  p->abas = gtk_notebook_new();
  gtk_widget_set_name(p->abas, "abas-permissoes");
  gtk_notebook_set_show_border(GTK_NOTEBOOK(p->abas), FALSE);
  gtk_box_pack_start(GTK_BOX(raiz), p->abas, TRUE, TRUE, 0);

  p->portas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(p->portas, "portas-permissoes");
  gtk_container_set_border_width(GTK_CONTAINER(p->portas), 16);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), Miolo(p->portas, 760));
  pagAba(*p, rolagem, "Portas", "aba-portas");
  p->abaHistorico = pagAba(*p, HistoricoPermissoes(), "Histórico", "aba-historico");

  pagDesenhar(*p);
  p->ouvinte = Permissoes::instance().adicionarOuvinte([p] { pagAgendar(*p); });
  p->ouvinteDosProjetos = Projetos::instance().adicionarOuvinte([p] { pagAgendar(*p); });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<Pagina*>(d);
                     if (p->ouvinte) Permissoes::instance().removerOuvinte(p->ouvinte);
                     if (p->ouvinteDosProjetos) Projetos::instance().removerOuvinte(p->ouvinteDosProjetos);
                     p->ouvinte = p->ouvinteDosProjetos = 0;
                     p->tarefas.reset();
                     if (p->ocioso) g_source_remove(p->ocioso);
                     p->ocioso = 0;
                   }),
                   p);
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-pagina-de-permissoes", p,
                         [](gpointer d) { delete static_cast<Pagina*>(d); });
  gtk_widget_show_all(raiz);
  // The notebook took the first page shown at the time, the history.
  gtk_notebook_set_current_page(GTK_NOTEBOOK(p->abas), 0);
  return raiz;
}

const char* subtituloDaPolitica(const NomeDaPolitica& politica) {
  return desfazerDeComandosNoProjetoAtual() == DesfazerDeComandos::nao ? politica.subtitulo
                                                                       : politica.subtituloComDesfazer;
}

} // namespace zerezi
