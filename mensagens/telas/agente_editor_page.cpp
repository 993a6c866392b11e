#include "mensagens/telas/agente_editor_page.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/janela/navegador.hpp"
#include "base/sinal.hpp"
#include "base/texto.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "mensagens/telas/agente_editor_page_privado.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace agente_editor {
namespace {

constexpr int kLarguraDaColuna = 780;
constexpr int kLarguraEstreita = 520;
constexpr int kTetoDosTextos = 4000;

void nomear(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

GtkWidget* rotuloDoCampo(const std::string& texto, GtkWidget* campo) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_mnemonic_widget(GTK_LABEL(l), campo);
  return l;
}

GtkWidget* ajudaPequena(const char* nome, const std::string& texto) {
  GtkWidget* l = conta_extra::rotulo(nome, texto, true);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "caption");
  return l;
}

// A text buffer never holds more than `teto` characters: a paste that goes
// over is cut at the limit instead of refused whole.
void limitarTexto(GtkTextBuffer* b, int teto) {
  g_object_set_data(G_OBJECT(b), "zerezi-teto", GINT_TO_POINTER(teto));
  g_signal_connect(b, "insert-text",
                   G_CALLBACK(+[](GtkTextBuffer* b, GtkTextIter* onde, gchar* texto, gint bytes, gpointer) {
                     const int teto = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(b), "zerezi-teto"));
                     const int tem = gtk_text_buffer_get_char_count(b);
                     const glong novos = g_utf8_strlen(texto, bytes);
                     if (tem + novos <= teto) return;
                     g_signal_stop_emission_by_name(b, "insert-text");
                     const int cabe = teto - tem;
                     if (cabe <= 0) return;
                     const gchar* fim = g_utf8_offset_to_pointer(texto, cabe);
                     g_signal_handlers_block_matched(b, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, nullptr);
                     gtk_text_buffer_insert(b, onde, texto, static_cast<gint>(fim - texto));
                     g_signal_handlers_unblock_matched(b, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, nullptr);
                   }),
                   nullptr);
}

// A one-line field of `buffer` with its character counter under it.
GtkWidget* campoComContador(GtkWidget* caixa, const std::string& rotulo, const char* nome, GtkEntryBuffer* buffer,
                            int teto, const std::string& dica) {
  // A longer text the service already holds stays whole; only typing stops at the limit.
  gtk_entry_buffer_set_max_length(buffer, std::max<int>(teto, static_cast<int>(gtk_entry_buffer_get_length(buffer))));
  GtkWidget* e = gtk_entry_new_with_buffer(buffer);
  nomear(e, nome, rotulo);
  gtk_entry_set_placeholder_text(GTK_ENTRY(e), dica.c_str());
  gtk_box_pack_start(GTK_BOX(caixa), rotuloDoCampo(rotulo, e), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), e, FALSE, FALSE, 0);
  GtkWidget* contador = gtk_label_new("");
  gtk_widget_set_name(contador, (std::string(nome) + "-contador").c_str());
  gtk_widget_set_halign(contador, GTK_ALIGN_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(contador), "dim-label");
  g_object_set_data(G_OBJECT(contador), "zerezi-teto", GINT_TO_POINTER(teto));
  auto contar = +[](GtkEntryBuffer* b, GtkWidget* c) {
    const int teto = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(c), "zerezi-teto"));
    gtk::definirTexto(c, std::to_string(gtk_entry_buffer_get_length(b)) + "/" + std::to_string(teto));
  };
  contar(buffer, contador);
  g_signal_connect_object(buffer, "notify::text", G_CALLBACK(+[](GtkEntryBuffer* b, GParamSpec*, gpointer c) {
                            const int teto = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(c), "zerezi-teto"));
                            gtk::definirTexto(GTK_WIDGET(c), std::to_string(gtk_entry_buffer_get_length(b)) + "/" +
                                                                 std::to_string(teto));
                          }),
                          contador, G_CONNECT_DEFAULT);
  gtk_box_pack_start(GTK_BOX(caixa), contador, FALSE, FALSE, 0);
  return e;
}

// A multi-line field of `buffer`, from one line up to `linhas`.
GtkWidget* campoDeLinhas(const std::string& nome, GtkTextBuffer* buffer, int linhas, const std::string& acessivel,
                         GtkWidget** vista) {
  GtkWidget* rolagem = conta_extra::campoDeVariasLinhas(nome.c_str(), "", 1, linhas, vista);
  gtk_text_view_set_buffer(GTK_TEXT_VIEW(*vista), buffer);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(*vista), 6);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(*vista), 6);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(*vista), 3);
  gtk_text_view_set_bottom_margin(GTK_TEXT_VIEW(*vista), 3);
  atk_object_set_name(gtk_widget_get_accessible(*vista), acessivel.c_str());
  return rolagem;
}

GtkWidget* botaoDeTexto(const char* nome, const char* icone, const std::string& texto) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_widget_set_name(b, nome);
  if (icone) {
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  }
  gtk_widget_set_halign(b, GTK_ALIGN_START);
  return b;
}

void aoMudarTexto(GtkTextBuffer* b, AgenteEditorPageState* s) {
  g_signal_connect(b, "changed",
                   G_CALLBACK(+[](GtkTextBuffer*, gpointer d) { static_cast<AgenteEditorPageState*>(d)->seguir(); }),
                   s);
}

} // namespace

GtkWidget* comDica(GtkWidget* rolagem, GtkTextBuffer* buffer, const std::string& dica) {
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), rolagem);
  GtkWidget* l = gtk_label_new(dica.c_str());
  gtk_widget_set_halign(l, GTK_ALIGN_START);
  gtk_widget_set_valign(l, GTK_ALIGN_START);
  gtk_widget_set_margin_start(l, 6);
  gtk_widget_set_margin_top(l, 2);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  gtk_widget_set_no_show_all(l, TRUE);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), l);
  gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(sobre), l, TRUE);
  auto seguir = +[](GtkTextBuffer* b, gpointer l) {
    gtk_widget_set_visible(GTK_WIDGET(l), gtk_text_buffer_get_char_count(b) == 0);
  };
  seguir(buffer, l);
  g_signal_connect_object(buffer, "changed", G_CALLBACK(seguir), l, G_CONNECT_DEFAULT);
  return sobre;
}

GtkWidget* AgenteEditorPageState::_secao(GtkWidget* coluna, const char* tituloDaSecao, const char* ajuda) {
  GtkWidget* secao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_margin_top(secao, 12);
  GtkWidget* t0 = gtk_label_new(nullptr);
  gchar* m = g_markup_printf_escaped("<b>%s</b>", t(tituloDaSecao));
  gtk_label_set_markup(GTK_LABEL(t0), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(t0), 0);
  gtk_box_pack_start(GTK_BOX(secao), t0, FALSE, FALSE, 0);
  if (ajuda) gtk_box_pack_start(GTK_BOX(secao), ajudaPequena("agente-secao-ajuda", t(ajuda)), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), secao, FALSE, FALSE, 0);
  return secao;
}

GtkWidget* AgenteEditorPageState::_texto(const Campo& campo, int linhas) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* vista = nullptr;
  GtkWidget* rolagem =
      campoDeLinhas("agente-" + campo.descritor.chave, campo.controle, linhas, campo.descritor.rotulo, &vista);
  gtk_box_pack_start(GTK_BOX(caixa), rotuloDoCampo(campo.descritor.rotulo, vista), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), rolagem, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), ajudaPequena("agente-campo-ajuda", campo.descritor.ajuda), FALSE, FALSE, 0);
  return caixa;
}

void AgenteEditorPageState::construir(GtkWidget* coluna) {
  semInformacao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(semInformacao, "agente-sem-informacao");
  estilizar(semInformacao, "box { background-color: " + corCssDaSuperficie(0, 0.18, "warning_color") +
                               "; border-radius: 8px; padding: 10px 12px; }");
  GtkWidget* aviso = conta_extra::rotulo(
      "agente-sem-informacao-texto",
      t("Sem informações do negócio, o agente não responde nada: passa toda conversa para você. Preencha pelo "
        "menos um campo abaixo."));
  gtk_box_pack_start(GTK_BOX(semInformacao), aviso, FALSE, FALSE, 0);
  gtk_widget_set_no_show_all(semInformacao, TRUE);
  gtk_widget_show(aviso);
  gtk_box_pack_start(GTK_BOX(coluna), semInformacao, FALSE, FALSE, 0);

  GtkWidget* identidade = _secao(coluna, "Identidade");
  campoComContador(identidade, t("Nome do agente"), "agente-nome", _nome, 60,
                   std::string(t("Ex.:")) + " Ana" + t(", da Loja Central"));
  campoComContador(identidade, t("Tom"), "agente-tom", _tom, 300, t("Ex.: simpático, direto, sem gírias"));
  GtkWidget* idioma = gtk_combo_box_text_new();
  nomear(idioma, "agente-idioma", t("Idioma"));
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(idioma), "auto", t("O mesmo do cliente"));
  // The languages name themselves.
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(idioma), "pt", "Português");
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(idioma), "en", "English");
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(idioma), "es", "Español");
  gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(idioma), "ja", "日本語");
  // A stored code outside the menu shows no entry and is written back as it came.
  gtk_combo_box_set_active_id(GTK_COMBO_BOX(idioma), agente.idioma.c_str());
  g_signal_connect(idioma, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer d) {
                     if (const char* id = gtk_combo_box_get_active_id(c))
                       static_cast<AgenteEditorPageState*>(d)->agente.idioma = id;
                   }),
                   this);
  gtk_box_pack_start(GTK_BOX(identidade), rotuloDoCampo(t("Idioma"), idioma), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(identidade), idioma, FALSE, FALSE, 0);

  GtkWidget* negocio = _secao(coluna, "Informações do negócio",
                              "A IA só responde com o que estiver aqui, na FAQ, nos arquivos ou nos aprendizados "
                              "aprovados.");
  for (const auto& c : _negocio) {
    limitarTexto(c.controle, kTetoDosTextos);
    aoMudarTexto(c.controle, this);
    gtk_box_pack_start(GTK_BOX(negocio), _texto(c, 6), FALSE, FALSE, 0);
  }

  GtkWidget* faq = _secao(coluna, "Perguntas frequentes");
  faqCaixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(faq), faqCaixa, FALSE, FALSE, 0);
  GtkWidget* maisFaq = botaoDeTexto("agente-faq-adicionar", "list-add-symbolic", t("Adicionar pergunta"));
  gtk::aoClicar(maisFaq, [this] {
    _faq.push_back(novoPar("", ""));
    aoMudarTexto(_faq.back().r, this);
    desenharFaq();
    seguir();
  });
  gtk_box_pack_start(GTK_BOX(faq), maisFaq, FALSE, FALSE, 0);
  for (auto& par : _faq) aoMudarTexto(par.r, this);
  desenharFaq();

  GtkWidget* arquivos = _secao(coluna, "Arquivos",
                               "Catálogo, cardápio, tabela de preços… O texto é lido no seu aparelho e guardado no "
                               "agente.");
  arquivosCaixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(arquivos), arquivosCaixa, FALSE, FALSE, 0);
  GtkWidget* maisArquivo = botaoDeTexto("agente-arquivo-adicionar", "document-open-symbolic", t("Adicionar arquivo"));
  gtk::aoClicar(maisArquivo, [this] { disparar(_adicionarArquivo(), "ler um arquivo do agente"); });
  GtkWidget* linhaDoArquivo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(linhaDoArquivo), maisArquivo, FALSE, FALSE, 0);
  lendoArquivo = gtk_spinner_new();
  gtk_widget_set_name(lendoArquivo, "agente-arquivo-lendo");
  gtk_widget_set_no_show_all(lendoArquivo, TRUE);
  gtk_box_pack_start(GTK_BOX(linhaDoArquivo), lendoArquivo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(arquivos), linhaDoArquivo, FALSE, FALSE, 0);
  desenharArquivos();

  GtkWidget* regras = _secao(coluna, "Regras de negócio");
  for (const auto& c : _regras) {
    limitarTexto(c.controle, kTetoDosTextos);
    gtk_box_pack_start(GTK_BOX(regras), _texto(c, 3), FALSE, FALSE, 0);
  }

  GtkWidget* passar = _secao(coluna, "Quando passar para uma pessoa",
                             "Sempre passa quando não sabe, quando o cliente pede uma pessoa ou em reclamação. "
                             "Acrescente os seus casos.");
  GtkWidget* vistaQuando = nullptr;
  GtkWidget* quando = campoDeLinhas("agente-quando", _quando, 4, t("Também passar quando…"), &vistaQuando);
  gtk_box_pack_start(GTK_BOX(passar), rotuloDoCampo(t("Também passar quando…"), vistaQuando), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(passar),
                     comDica(quando, _quando, t("Ex.: pedido acima de R$ 500, cliente com pedido atrasado")), FALSE,
                     FALSE, 0);
  palavrasCaixa = gtk_flow_box_new();
  gtk_widget_set_name(palavrasCaixa, "agente-palavras");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(palavrasCaixa), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(palavrasCaixa), 6);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(palavrasCaixa), 30);
  gtk_widget_set_halign(palavrasCaixa, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(passar), palavrasCaixa, FALSE, FALSE, 0);
  GtkWidget* palavra = gtk_entry_new_with_buffer(_palavra);
  nomear(palavra, "agente-palavra", t("Palavra que sempre passa"));
  gtk_entry_set_placeholder_text(GTK_ENTRY(palavra), t("Palavra que sempre passa"));
  gtk_entry_set_width_chars(GTK_ENTRY(palavra), 24);
  gtk_widget_set_halign(palavra, GTK_ALIGN_START);
  g_signal_connect(
      palavra, "activate",
      G_CALLBACK(+[](GtkEntry*, gpointer d) { static_cast<AgenteEditorPageState*>(d)->adicionarPalavra(); }), this);
  gtk_box_pack_start(GTK_BOX(passar), palavra, FALSE, FALSE, 0);
  campoComContador(passar, t("O que dizer ao cliente ao passar (automático)"), "agente-mensagem-passagem",
                   _mensagemPassagem, 500, t("Vou chamar uma pessoa da equipe para te ajudar. Já já te respondem."));
  desenharPalavras();

  GtkWidget* mcps = _secao(coluna, "Ferramentas (MCP)",
                           "O agente consulta estes serviços para responder (estoque, pedidos, agenda). Só leitura, a "
                           "não ser que você libere a escrita.");
  _mcpsSecao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(_mcpsSecao, "agente-mcps");
  gtk_box_pack_start(GTK_BOX(mcps), _mcpsSecao, FALSE, FALSE, 0);
  GtkWidget* maisMcp =
      botaoDeTexto("agente-mcp-adicionar", "network-server-symbolic", t("Ligar o servidor MCP do seu negócio"));
  gtk::aoClicar(maisMcp, [this] { disparar(_adicionarMcp(), "ligar um servidor MCP do agente"); });
  gtk_box_pack_start(GTK_BOX(mcps), maisMcp, FALSE, FALSE, 0);
  desenharMcps();

  GtkWidget* rodape = ajudaPequena(
      "agente-rodape", t("Na primeira resposta automática do dia, o cliente vê que é um assistente virtual."));
  gtk_widget_set_margin_top(rodape, 16);
  gtk_box_pack_start(GTK_BOX(coluna), rodape, FALSE, FALSE, 0);

  apagar = gtk_button_new_with_label(t("Apagar agente"));
  gtk_widget_set_name(apagar, "agente-apagar");
  gtk_style_context_add_class(gtk_widget_get_style_context(apagar), "destructive-action");
  gtk_widget_set_halign(apagar, GTK_ALIGN_START);
  gtk_widget_set_margin_bottom(apagar, 16);
  gtk_widget_set_no_show_all(apagar, TRUE);
  gtk::aoClicar(apagar, [this] { disparar(_apagar(), "apagar o agente"); });
  gtk_box_pack_start(GTK_BOX(coluna), apagar, FALSE, FALSE, 0);
}

void AgenteEditorPageState::desenharFaq() {
  gtk::esvaziar(faqCaixa);
  for (std::size_t n = 0; n < _faq.size(); ++n) {
    const std::string i = std::to_string(n);
    GtkWidget* cartao = gtk_frame_new(nullptr);
    gtk_widget_set_name(cartao, "agente-faq-cartao");
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(linha), 8);
    GtkWidget* campos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    GtkWidget* p = gtk_entry_new_with_buffer(_faq[n].p);
    nomear(p, "agente-faq-p-" + i, t("Pergunta"));
    gtk_box_pack_start(GTK_BOX(campos), rotuloDoCampo(t("Pergunta"), p), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(campos), p, FALSE, FALSE, 0);
    GtkWidget* vista = nullptr;
    GtkWidget* r = campoDeLinhas("agente-faq-r-" + i, _faq[n].r, 4, t("Resposta"), &vista);
    gtk_box_pack_start(GTK_BOX(campos), rotuloDoCampo(t("Resposta"), vista), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(campos), r, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), campos, TRUE, TRUE, 0);
    GtkWidget* tirar = gtk::botaoDeIcone("window-close-symbolic", ("agente-faq-remover-" + i).c_str(), t("Remover"));
    gtk_widget_set_valign(tirar, GTK_ALIGN_START);
    ParDaFaq par = _faq[n];
    gtk::aoClicar(tirar, [this, par] {
      // The buttons go with the cards: redraw after this click has run.
      std::erase_if(_faq, [&](const ParDaFaq& x) { return x.p == par.p; });
      g_object_unref(par.p);
      g_object_unref(par.r);
      depois(+[](AgenteEditorPageState* s) {
        s->desenharFaq();
        s->seguir();
      });
    });
    gtk_box_pack_start(GTK_BOX(linha), tirar, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(cartao), linha);
    gtk_box_pack_start(GTK_BOX(faqCaixa), cartao, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(faqCaixa);
}

void AgenteEditorPageState::desenharArquivos() {
  gtk::esvaziar(arquivosCaixa);
  for (std::size_t n = 0; n < agente.arquivos.size(); ++n) {
    const auto& arquivo = agente.arquivos[n].json();
    const std::string nome = arquivo.is_object() && arquivo.value("nome", nlohmann::ordered_json()).is_string()
                                 ? arquivo["nome"].get<std::string>()
                                 : "";
    const std::string texto = arquivo.is_object() && arquivo.value("texto", nlohmann::ordered_json()).is_string()
                                  ? arquivo["texto"].get<std::string>()
                                  : "";
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_name(linha, "agente-arquivo");
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("text-x-generic-symbolic", GTK_ICON_SIZE_BUTTON),
                       FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* n0 = gtk_label_new(nome.c_str());
    gtk_widget_set_name(n0, "agente-arquivo-nome");
    gtk_label_set_xalign(GTK_LABEL(n0), 0);
    gtk_label_set_ellipsize(GTK_LABEL(n0), PANGO_ELLIPSIZE_MIDDLE);
    gtk_box_pack_start(GTK_BOX(textos), n0, FALSE, FALSE, 0);
    const std::string tamanho =
        std::to_string(g_utf8_strlen(texto.c_str(), static_cast<gssize>(texto.size()))) + " " + t("caracteres");
    gtk_box_pack_start(GTK_BOX(textos), ajudaPequena("agente-arquivo-tamanho", tamanho), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    GtkWidget* tirar = gtk::botaoDeIcone("user-trash-symbolic", "agente-arquivo-remover", t("Remover"));
    gtk_widget_set_valign(tirar, GTK_ALIGN_CENTER);
    gtk::aoClicar(tirar, [this, n] {
      if (n < agente.arquivos.size()) agente.arquivos.erase(agente.arquivos.begin() + static_cast<std::ptrdiff_t>(n));
      depois(+[](AgenteEditorPageState* s) {
        s->desenharArquivos();
        s->seguir();
      });
    });
    gtk_box_pack_start(GTK_BOX(linha), tirar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(arquivosCaixa), linha, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(arquivosCaixa);
}

void AgenteEditorPageState::desenharPalavras() {
  gtk::esvaziar(palavrasCaixa);
  for (const auto& p : agente.palavras) {
    GtkWidget* chip = gtk_button_new();
    gtk_widget_set_name(chip, "agente-palavra-chip");
    GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_box_pack_start(GTK_BOX(dentro), gtk_label_new(p.c_str()), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(chip), dentro);
    const std::string rotulo = std::string(t("Remover")) + " " + p;
    gtk_widget_set_tooltip_text(chip, rotulo.c_str());
    atk_object_set_name(gtk_widget_get_accessible(chip), rotulo.c_str());
    gtk::aoClicar(chip, [this, p] {
      std::erase(agente.palavras, p);
      depois(+[](AgenteEditorPageState* s) { s->desenharPalavras(); });
    });
    gtk_container_add(GTK_CONTAINER(palavrasCaixa), chip);
    if (GtkWidget* celula = gtk_widget_get_parent(chip)) gtk_widget_set_can_focus(celula, FALSE);
  }
  gtk_widget_set_visible(palavrasCaixa, !agente.palavras.empty());
  gtk_widget_show_all(palavrasCaixa);
  if (agente.palavras.empty()) gtk_widget_hide(palavrasCaixa);
}

void AgenteEditorPageState::adicionarPalavra() {
  const std::string p = base::minusculas(base::aparar(gtk_entry_buffer_get_text(_palavra)));
  if (!p.empty() && std::find(agente.palavras.begin(), agente.palavras.end(), p) == agente.palavras.end()) {
    agente.palavras.push_back(p);
    desenharPalavras();
  }
  gtk_entry_buffer_set_text(_palavra, "", -1);
}

void AgenteEditorPageState::seguir() {
  if (!raiz) return;
  gtk::definirTexto(titulo, agente.id ? t("Editar agente") : t("Novo agente"));
  gtk_widget_set_visible(apagar, agente.id.has_value());
  gtk_widget_set_sensitive(testar, !_salvando);
  gtk_widget_set_sensitive(salvar, !_salvando);
  gtk_widget_set_visible(semInformacao, !_temInformacao());
}

void AgenteEditorPageState::marcarEstreita(bool e) {
  if (gtk_bin_get_child(GTK_BIN(testar)) && e == estreita) return;
  estreita = e;
  gtk_button_set_image(GTK_BUTTON(testar), nullptr);
  gtk_button_set_label(GTK_BUTTON(testar), nullptr);
  if (GtkWidget* filho = gtk_bin_get_child(GTK_BIN(testar))) gtk_widget_destroy(filho);
  GtkWidget* icone = gtk_image_new_from_icon_name("media-playback-start-symbolic", GTK_ICON_SIZE_BUTTON);
  if (e) {
    // Only the icon: the tooltip says what it does.
    gtk_container_add(GTK_CONTAINER(testar), icone);
    gtk_widget_show(icone);
    gtk_widget_set_tooltip_text(testar, t("Testar o agente"));
  } else {
    gtk_button_set_label(GTK_BUTTON(testar), t("Testar"));
    gtk_button_set_image(GTK_BUTTON(testar), icone);
    gtk_button_set_always_show_image(GTK_BUTTON(testar), TRUE);
    gtk_widget_set_tooltip_text(testar, nullptr);
  }
  atk_object_set_name(gtk_widget_get_accessible(testar), t("Testar o agente"));
}

void AgenteEditorPageState::fechar(bool resultado) {
  if (!raiz || fechada) return;
  fechada = true;
  g_object_set_data(G_OBJECT(raiz), "zerezi-resultado", GINT_TO_POINTER(resultado ? 1 : 0));
  // Closing destroys this state: after the task that asked has ended.
  desempilharDepois(raiz);
}

void AgenteEditorPageState::depois(void (*f)(AgenteEditorPageState*)) {
  if (!raiz) return;
  struct Depois {
    GtkWidget* pagina;
    void (*f)(AgenteEditorPageState*);
  };
  // The page's reference keeps this state until the idle has run.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      +[](gpointer p) -> gboolean {
        auto* d = static_cast<Depois*>(p);
        auto* s = static_cast<AgenteEditorPageState*>(g_object_get_data(G_OBJECT(d->pagina), kChaveDoEstado));
        if (s && s->mostrada()) d->f(s);
        return G_SOURCE_REMOVE;
      },
      new Depois{GTK_WIDGET(g_object_ref(raiz)), f},
      +[](gpointer p) {
        auto* d = static_cast<Depois*>(p);
        g_object_unref(d->pagina);
        delete d;
      });
}

void AgenteEditorPageState::avisar(const std::string& texto) {
  if (raiz) visual_mensagens::avisarMensagens(raiz, texto);
}

void AgenteEditorPageState::disparar(base::Tarefa<void> tarefa, const char* oque) {
  tarefas.disparar(std::move(tarefa), oque);
}

} // namespace agente_editor

GtkWidget* AgenteEditorPage(std::optional<ValorJson> agente, std::function<void(bool)> aoFechar) {
  using agente_editor::AgenteEditorPageState;
  auto* s = new AgenteEditorPageState();
  s->aoFechar = std::move(aoFechar);
  s->ler(agente);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 4);
  s->construir(coluna);

  GtkWidget* topo = conta_extra::cabecalho("", false);
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(topo));
  for (GList* i = filhos; i; i = i->next)
    if (std::string(gtk_widget_get_name(GTK_WIDGET(i->data))) == "pagina-titulo") s->titulo = GTK_WIDGET(i->data);
  g_list_free(filhos);
  s->testar = gtk_button_new();
  gtk_widget_set_name(s->testar, "agente-testar");
  s->marcarEstreita(false);
  gtk::aoClicar(s->testar, [s] { s->disparar(s->_testar(), "testar o agente"); });
  s->salvar = gtk_button_new_with_label(t("Salvar"));
  gtk_widget_set_name(s->salvar, "agente-salvar");
  gtk_style_context_add_class(gtk_widget_get_style_context(s->salvar), "suggested-action");
  gtk::aoClicar(s->salvar, [s] { s->disparar(s->_salvar(true), "salvar o agente"); });
  gtk_box_pack_end(GTK_BOX(topo), s->salvar, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(topo), s->testar, FALSE, FALSE, 0);

  GtkWidget* pagina = conta_extra::pagina("agente-editor-page", topo, Miolo(coluna, agente_editor::kLarguraDaColuna));
  s->raiz = pagina;
  s->seguir();
  g_signal_connect(pagina, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* r, gpointer d) {
                     static_cast<AgenteEditorPageState*>(d)->marcarEstreita(r->width < agente_editor::kLarguraEstreita);
                   }),
                   s);
  // The account's connectors may arrive, or change, while the page is open.
  s->ouvinte = AtendenteEstado::instance().adicionarOuvinte([s] {
    s->depois(+[](AgenteEditorPageState* s) {
      s->desenharMcps();
      s->seguir();
    });
  });
  g_signal_connect(pagina, "destroy", G_CALLBACK(+[](GtkWidget* w, gpointer d) {
                     auto* s = static_cast<AgenteEditorPageState*>(d);
                     if (!s->raiz) return;
                     AtendenteEstado::instance().removerOuvinte(s->ouvinte);
                     s->raiz = nullptr;
                     const bool resultado = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "zerezi-resultado")) != 0;
                     if (auto f = std::move(s->aoFechar)) f(resultado);
                   }),
                   s);
  g_object_set_data_full(G_OBJECT(pagina), agente_editor::kChaveDoEstado, s, [](gpointer d) {
    auto* s = static_cast<AgenteEditorPageState*>(d);
    s->raiz = nullptr;
    delete s;
  });
  if (s->agente.id) s->disparar(s->_carregarFerramentas(), "carregar as ferramentas do agente");
  return pagina;
}

base::Tarefa<bool> abrirAgenteEditorPage(Navegador& navegador, std::optional<ValorJson> agente) {
  auto fechou = std::make_shared<base::Sinal>();
  auto resultado = std::make_shared<bool>(false);
  GtkWidget* pagina = AgenteEditorPage(std::move(agente), [fechou, resultado](bool r) {
    *resultado = r;
    fechou->disparar();
  });
  navegador.empilhar(pagina);
  co_await fechou->esperar();
  co_return *resultado;
}

} // namespace zerezi
