#include "mensagens/telas/consentimento_atendimento.hpp"

#include <gtk/gtk.h>

#include <cstring>
#include <memory>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/atendente/porta_atendimento_conversa.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/texto_da_vista.hpp"

namespace zerezi {

namespace consentimento_detalhe {

std::string a(std::string_view texto) { return textoAtendimento(texto, Idioma::atual()); }

void nomear(GtkWidget* w, const char* nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome);
  if (!acessivel.empty()) atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

struct Pagina {
  PortaAtendimentoConversa* porta = nullptr;
  base::Ouvivel::Id ouvinte = 0;
  std::function<bool()> estaAtual;
  std::string contato;
  std::function<void(ValorJson)> escolher;

  std::string fonte, evidencia;
  bool consentido = false;

  GtkWidget* formulario = nullptr;
  GtkWidget* mudou = nullptr;
  GtkWidget* interruptor = nullptr;
  GtkWidget* campoFonte = nullptr;
  GtkWidget* erroFonte = nullptr;
  GtkWidget* campoEvidencia = nullptr;
  GtkWidget* erroEvidencia = nullptr;
  GtkWidget* botao = nullptr;

  bool atual() const { return estaAtual && estaAtual(); }

  ~Pagina() {
    if (porta && ouvinte) porta->removerOuvinte(ouvinte);
  }
};

void refazer(Pagina& p) {
  const bool atual = p.atual();
  gtk_widget_set_visible(p.formulario, atual);
  gtk_widget_set_visible(p.mudou, !atual);
  const std::string rotulo = a(p.consentido ? "Registrar consentimento" : "Revogar consentimento");
  gtk_button_set_label(GTK_BUTTON(p.botao), rotulo.c_str());
  atk_object_set_name(gtk_widget_get_accessible(p.botao), rotulo.c_str());
}

// A field's message, shown under it, or hidden.
void mostrarErro(GtkWidget* rotulo, const std::optional<std::string>& erro) {
  if (erro) gtk::definirTexto(rotulo, *erro);
  gtk_widget_set_visible(rotulo, erro.has_value());
}

void confirmar(Pagina& p) {
  const auto idioma = Idioma::atual();
  const auto eFonte = erroDoCampoDeConsentimento(p.consentido, p.fonte, idioma);
  const auto eEvidencia = erroDoCampoDeConsentimento(p.consentido, p.evidencia, idioma);
  mostrarErro(p.erroFonte, eFonte);
  mostrarErro(p.erroEvidencia, eEvidencia);
  if (eFonte || eEvidencia) return;
  if (!p.atual()) {
    refazer(p);
    return;
  }
  if (p.escolher) p.escolher(resultadoDoConsentimento(p.contato, p.fonte, p.evidencia, p.consentido));
}

GtkWidget* rotuloDeErro(const char* nome) {
  GtkWidget* l = gtk_label_new("");
  gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  estilizar(l, "label { color: @error_color; font-size: 12px; }");
  gtk_widget_set_no_show_all(l, TRUE);
  return l;
}

GtkWidget* construir(const std::shared_ptr<Pagina>& p) {
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(raiz, "consentimento-pagina");
  g_object_set(raiz, "margin", 20, nullptr);
  g_object_set_data_full(G_OBJECT(raiz), "zerezi-consentimento", new std::shared_ptr<Pagina>(p),
                         [](gpointer d) { delete static_cast<std::shared_ptr<Pagina>*>(d); });

  const std::string titulo = a("Consentimento para campanhas");
  GtkWidget* cabeca = gtk_label_new(titulo.c_str());
  gtk_widget_set_name(cabeca, "consentimento-titulo");
  gtk_label_set_xalign(GTK_LABEL(cabeca), 0);
  estilizar(cabeca, "label { font-weight: bold; font-size: 17px; }");
  gtk_box_pack_start(GTK_BOX(raiz), cabeca, FALSE, FALSE, 0);

  p->mudou = gtk_label_new(a("A conta mudou. Abra novamente.").c_str());
  gtk_widget_set_name(p->mudou, "consentimento-conta-mudou");
  gtk_widget_set_no_show_all(p->mudou, TRUE);
  gtk_box_pack_start(GTK_BOX(raiz), p->mudou, TRUE, TRUE, 0);

  GtkWidget* f = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  p->formulario = f;
  gtk_widget_set_no_show_all(f, TRUE);
  gtk_widget_set_size_request(f, -1, -1);
  gtk_widget_set_halign(f, GTK_ALIGN_FILL);
  gtk_box_pack_start(GTK_BOX(raiz), f, TRUE, TRUE, 0);

  GtkWidget* aviso = gtk_label_new(
      a("Registre somente o consentimento explícito desta pessoa. Uma mensagem recebida não é consentimento.").c_str());
  gtk_label_set_line_wrap(GTK_LABEL(aviso), TRUE);
  gtk_label_set_xalign(GTK_LABEL(aviso), 0);
  gtk_label_set_max_width_chars(GTK_LABEL(aviso), 70);
  gtk_box_pack_start(GTK_BOX(f), aviso, FALSE, FALSE, 0);

  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  const std::string rotuloInterruptor = a("Autorizou campanhas pelo WhatsApp");
  GtkWidget* texto = gtk_label_new(rotuloInterruptor.c_str());
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  p->interruptor = gtk_switch_new();
  nomear(p->interruptor, "consentimento-autorizou", rotuloInterruptor);
  gtk_widget_set_valign(p->interruptor, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(linha), texto, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(linha), p->interruptor, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(f), linha, FALSE, FALSE, 0);
  Pagina* cru = p.get();
  g_signal_connect(p->interruptor, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
                     auto* pg = static_cast<Pagina*>(d);
                     pg->consentido = gtk_switch_get_active(GTK_SWITCH(o));
                     refazer(*pg);
                   }),
                   cru);

  const std::string rotuloFonte = a("Origem do consentimento");
  GtkWidget* lf = gtk_label_new(rotuloFonte.c_str());
  gtk_label_set_xalign(GTK_LABEL(lf), 0);
  gtk_box_pack_start(GTK_BOX(f), lf, FALSE, FALSE, 0);
  p->campoFonte = gtk_entry_new();
  nomear(p->campoFonte, "consentimento-fonte", rotuloFonte);
  gtk_entry_set_max_length(GTK_ENTRY(p->campoFonte), static_cast<gint>(maximoDaFonteDoConsentimento));
  gtk_box_pack_start(GTK_BOX(f), p->campoFonte, FALSE, FALSE, 0);
  g_signal_connect(p->campoFonte, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer d) {
                     static_cast<Pagina*>(d)->fonte = base::aparar(gtk_entry_get_text(GTK_ENTRY(e)));
                   }),
                   cru);
  p->erroFonte = rotuloDeErro("consentimento-fonte-erro");
  gtk_box_pack_start(GTK_BOX(f), p->erroFonte, FALSE, FALSE, 0);

  const std::string rotuloEvidencia = a("Referência da evidência");
  GtkWidget* le = gtk_label_new(rotuloEvidencia.c_str());
  gtk_label_set_xalign(GTK_LABEL(le), 0);
  gtk_box_pack_start(GTK_BOX(f), le, FALSE, FALSE, 0);
  p->campoEvidencia = gtk_text_view_new();
  nomear(p->campoEvidencia, "consentimento-evidencia", rotuloEvidencia);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(p->campoEvidencia), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(p->campoEvidencia), FALSE);
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(rolagem), GTK_SHADOW_IN);
  // Two lines at least, four before it scrolls.
  gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(rolagem), 44);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 88);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), p->campoEvidencia);
  gtk_box_pack_start(GTK_BOX(f), rolagem, FALSE, FALSE, 0);
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(p->campoEvidencia));
  // A text view has no length limit of its own: an insertion is cut to what
  // still fits.
  g_signal_connect(buffer, "insert-text",
                   G_CALLBACK(+[](GtkTextBuffer* b, GtkTextIter* onde, gchar* texto, gint tamanho, gpointer) {
                     const std::string atual = gtk::textoDoBuffer(b);
                     const std::size_t ha = base::comprimentoUtf16(atual);
                     const std::string_view novo(texto, tamanho < 0 ? std::strlen(texto) : static_cast<std::size_t>(tamanho));
                     if (ha + base::comprimentoUtf16(novo) <= maximoDaEvidenciaDoConsentimento) return;
                     g_signal_stop_emission_by_name(b, "insert-text");
                     const std::string cabe = ha >= maximoDaEvidenciaDoConsentimento
                                                  ? std::string()
                                                  : base::cortarUtf16(novo, maximoDaEvidenciaDoConsentimento - ha);
                     if (cabe.empty()) return;
                     g_signal_handlers_block_matched(b, G_SIGNAL_MATCH_ID, g_signal_lookup("insert-text", GTK_TYPE_TEXT_BUFFER),
                                                     0, nullptr, nullptr, nullptr);
                     gtk_text_buffer_insert(b, onde, cabe.c_str(), static_cast<gint>(cabe.size()));
                     g_signal_handlers_unblock_matched(b, G_SIGNAL_MATCH_ID,
                                                       g_signal_lookup("insert-text", GTK_TYPE_TEXT_BUFFER), 0, nullptr,
                                                       nullptr, nullptr);
                   }),
                   nullptr);
  g_signal_connect(buffer, "changed", G_CALLBACK(+[](GtkTextBuffer* b, gpointer d) {
                     static_cast<Pagina*>(d)->evidencia = base::aparar(gtk::textoDoBuffer(b));
                   }),
                   cru);
  GtkWidget* ajuda = gtk_label_new(a("Use uma referência de auditoria, sem copiar mensagens nem dados sensíveis.").c_str());
  gtk_label_set_xalign(GTK_LABEL(ajuda), 0);
  gtk_label_set_line_wrap(GTK_LABEL(ajuda), TRUE);
  gtk_label_set_lines(GTK_LABEL(ajuda), 3);
  gtk_label_set_ellipsize(GTK_LABEL(ajuda), PANGO_ELLIPSIZE_END);
  estilizar(ajuda, "label { font-size: 12px; opacity: 0.75; }");
  gtk_box_pack_start(GTK_BOX(f), ajuda, FALSE, FALSE, 0);
  p->erroEvidencia = rotuloDeErro("consentimento-evidencia-erro");
  gtk_box_pack_start(GTK_BOX(f), p->erroEvidencia, FALSE, FALSE, 0);

  p->botao = gtk_button_new_with_label("");
  gtk_widget_set_name(p->botao, "consentimento-botao");
  gtk_widget_set_halign(p->botao, GTK_ALIGN_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(p->botao), "suggested-action");
  gtk::aoClicar(p->botao, [cru] { confirmar(*cru); });
  gtk_box_pack_start(GTK_BOX(f), p->botao, FALSE, FALSE, 0);

  for (GtkWidget* w : {aviso, linha, lf, p->campoFonte, le, rolagem, ajuda, p->botao}) gtk_widget_show_all(w);
  refazer(*p);
  if (p->porta)
    p->ouvinte = p->porta->adicionarOuvinte([fraco = std::weak_ptr<Pagina>(p)] {
      if (auto pg = fraco.lock()) refazer(*pg);
    });
  return raiz;
}

} // namespace consentimento_detalhe

std::optional<std::string> erroDoCampoDeConsentimento(bool consentido, std::string_view valor, std::string_view idioma) {
  if (consentido && base::apararVista(valor).empty()) return textoAtendimento("Preencha os campos obrigatórios.", idioma);
  return std::nullopt;
}

ValorJson resultadoDoConsentimento(std::string_view contato, std::string_view fonte, std::string_view evidencia,
                                   bool consentido) {
  nlohmann::ordered_json r = nlohmann::ordered_json::object();
  r["contato"] = std::string(contato);
  r["finalidade"] = "campanha_whatsapp";
  r["fonte"] = base::cortarUtf16(base::aparar(fonte), maximoDaFonteDoConsentimento);
  r["evidencia"] = base::cortarUtf16(base::aparar(evidencia), maximoDaEvidenciaDoConsentimento);
  r["consentido"] = consentido;
  return ValorJson(std::move(r));
}

base::Tarefa<std::optional<ValorJson>> ConsentimentoAtendimento(PortaAtendimentoConversa& porta,
                                                                std::function<bool()> estaAtual, std::string contato) {
  namespace cd = consentimento_detalhe;
  auto p = std::make_shared<cd::Pagina>();
  p->porta = &porta;
  p->estaAtual = std::move(estaAtual);
  p->contato = std::move(contato);
  largura::OpcoesDoPainel opcoes;
  opcoes.largura = 640;
  opcoes.altura = 560;
  opcoes.nome = "consentimento-atendimento";
  auto escolha = largura::escolherNoPainel<ValorJson>(
      [p](std::function<void(ValorJson)> escolher, std::function<void()>) -> GtkWidget* {
        p->escolher = std::move(escolher);
        return cd::construir(p);
      },
      std::move(opcoes));
  auto r = co_await std::move(escolha);
  co_return r;
}

} // namespace zerezi
