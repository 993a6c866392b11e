// The attendant page's learnings: what the AI proposes after a person
// answered for it, and what each agent has been taught.
#include <gtk/gtk.h>

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "mensagens/telas/atendente_page.hpp"
#include "mensagens/telas/atendente_page_privado.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::atendente_page_detalhe {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kLimiteDoAprendizado = 600;
constexpr int kRespostaApagar = 1;
constexpr int kRespostaSalvar = 2;

// Typing or pasting stops at the limit, counted in UTF-16 units as the
// service counts.
void limitarDigitacao(GtkTextBuffer* buffer, GtkTextIter* onde, const char* novo, int tamanho, gpointer) {
  GtkTextIter a, b;
  gtk_text_buffer_get_bounds(buffer, &a, &b);
  char* todo = gtk_text_buffer_get_text(buffer, &a, &b, FALSE);
  const std::size_t atual = base::comprimentoUtf16(todo);
  g_free(todo);
  const std::string inserido(novo, tamanho < 0 ? std::char_traits<char>::length(novo) : std::size_t(tamanho));
  const std::size_t vaga = atual >= kLimiteDoAprendizado ? 0 : kLimiteDoAprendizado - atual;
  if (base::comprimentoUtf16(inserido) <= vaga) return;
  g_signal_stop_emission_by_name(buffer, "insert-text");
  const std::string cabe = base::cortarUtf16(inserido, vaga);
  if (cabe.empty()) return;
  g_signal_handlers_block_by_func(buffer, reinterpret_cast<gpointer>(limitarDigitacao), nullptr);
  gtk_text_buffer_insert(buffer, onde, cabe.c_str(), static_cast<gint>(cabe.size()));
  g_signal_handlers_unblock_by_func(buffer, reinterpret_cast<gpointer>(limitarDigitacao), nullptr);
}

// The dialog's text field: 2 to 6 lines, at most 600 characters.
GtkWidget* campoDoAprendizado(const std::string& texto, GtkWidget** vista) {
  GtkWidget* campo = conta_extra::campoDeVariasLinhas("aprendizado-texto", texto, 2, 6, vista);
  gtk_widget_set_size_request(campo, 420, -1);
  g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(*vista)), "insert-text", G_CALLBACK(limitarDigitacao),
                   nullptr);
  return campo;
}

base::Tarefa<void> aprovar(Pagina* p, std::shared_ptr<bool> viva, ValorJson proposta) {
  const SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  GtkWidget* d = dialogos::novoDialogoComTitulo(t("Ensinar ao agente"));
  if (!d) co_return;
  gtk_widget_set_name(d, "aprendizado-aprovar-dialogo");
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  GtkWidget* vista = nullptr;
  gtk_box_pack_start(GTK_BOX(area), campoDoAprendizado(comoTexto(campo(proposta.json(), "texto")), &vista), TRUE, TRUE,
                     0);
  const char* nota = t("Revise: o agente vai usar isto como verdade nas próximas conversas.");
  atk_object_set_name(gtk_widget_get_accessible(vista), t("Ensinar ao agente"));
  atk_object_set_description(gtk_widget_get_accessible(vista), nota);
  pendurar(area, rotulo(nota, "label { font-size: 12px; opacity: 0.75; }"));
  gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  GtkWidget* sim = gtk_dialog_add_button(GTK_DIALOG(d), t("Aprovar"), GTK_RESPONSE_OK);
  gtk_widget_set_name(sim, "aprendizado-confirmar");
  gtk_style_context_add_class(gtk_widget_get_style_context(sim), "suggested-action");
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(vista);
  std::string texto;
  {
    dialogos::AguardaResposta espera(d, std::nullopt);
    const int resposta = co_await espera;
    if (resposta != GTK_RESPONSE_OK) co_return;
    texto = base::aparar(gtk::textoDoCampo(vista));
  }
  // A proposal of the account that left is not taught to the one now signed in.
  if (!*viva || !sessao.atual()) co_return;
  std::exception_ptr erro;
  try {
    auto acao = [&] { return AtendenteEstado::instance().aprovarAprendizado(proposta, texto); };
    auto aprovar = MensagensApi::executarNaSessao(sessao, acao);
    co_await std::move(aprovar);
  } catch (...) {
    erro = std::current_exception();
  }
  if (!*viva) co_return;
  if (erro) visual_mensagens::avisarMensagens(p->raiz, textoDoErroDeMensagens(erro));
  auto leitura = lerPropostos(p, viva);
  co_await std::move(leitura);
}

base::Tarefa<void> descartar(Pagina* p, std::shared_ptr<bool> viva, ValorJson proposta) {
  try {
    auto descarte = AtendenteEstado::instance().descartarAprendizado(proposta);
    co_await std::move(descarte);
  } catch (...) {
    // The list stays as it was; nothing is shown.
    co_return;
  }
  if (!*viva) co_return;
  auto leitura = lerPropostos(p, viva);
  co_await std::move(leitura);
}

base::Tarefa<void> editarAprovado(Pagina* p, std::shared_ptr<bool> viva, std::string agente, ValorJson aprendizado) {
  const SessaoDeMensagens sessao = MensagensApi::capturarSessao();
  GtkWidget* d = dialogos::novoDialogoComTitulo(t("Aprendizado"));
  if (!d) co_return;
  gtk_widget_set_name(d, "aprendizado-editar-dialogo");
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  GtkWidget* vista = nullptr;
  gtk_box_pack_start(GTK_BOX(area), campoDoAprendizado(comoTexto(campo(aprendizado.json(), "texto")), &vista), TRUE,
                     TRUE, 0);
  atk_object_set_name(gtk_widget_get_accessible(vista), t("Aprendizado"));
  GtkWidget* apagar = gtk_dialog_add_button(GTK_DIALOG(d), t("Apagar"), kRespostaApagar);
  gtk_widget_set_name(apagar, "aprendizado-apagar");
  gtk_style_context_add_class(gtk_widget_get_style_context(apagar), "destructive-action");
  GtkWidget* salvar = gtk_dialog_add_button(GTK_DIALOG(d), t("Salvar"), kRespostaSalvar);
  gtk_widget_set_name(salvar, "aprendizado-salvar");
  gtk_style_context_add_class(gtk_widget_get_style_context(salvar), "suggested-action");
  gtk_widget_show_all(d);
  gtk_widget_grab_focus(vista);
  int resposta = GTK_RESPONSE_NONE;
  std::string texto;
  {
    dialogos::AguardaResposta espera(d, std::nullopt);
    resposta = co_await espera;
    texto = base::aparar(gtk::textoDoCampo(vista));
  }
  if (resposta != kRespostaApagar && resposta != kRespostaSalvar) co_return;
  if (!*viva || !sessao.atual()) co_return;
  // Both ids come from the service; encoded so that neither reaches another endpoint.
  const std::string caminho = "/atendente/agentes/" + componenteDaUriMensagens(agente) + "/aprendizados/" +
                              componenteDaUriMensagens(comoTexto(campo(aprendizado.json(), "id")));
  nlohmann::json corpo = nlohmann::json::object();
  corpo["texto"] = texto;
  std::exception_ptr erro;
  try {
    auto acao = [&]() -> base::Tarefa<void> {
      auto pedido = resposta == kRespostaApagar ? MensagensApi::pedir("DELETE", caminho)
                                                : MensagensApi::pedir("PATCH", caminho, std::move(corpo));
      co_await std::move(pedido);
      auto carga = AtendenteEstado::instance().carregar();
      co_await std::move(carga);
    };
    auto mudanca = MensagensApi::executarNaSessao(sessao, acao);
    co_await std::move(mudanca);
  } catch (...) {
    erro = std::current_exception();
  }
  if (erro && *viva) visual_mensagens::avisarMensagens(p->raiz, textoDoErroDeMensagens(erro));
}

GtkWidget* cartaoDaProposta(Pagina& p, const ValorJson& proposta, bool podeAprovar) {
  const std::string id = comoTexto(campo(proposta.json(), "id"));
  GtkWidget* c = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(c, ("aprendizado-proposto-" + id).c_str());
  estilizar(c, "box { border-radius: 12px; padding: 10px 12px; background-color: alpha(@theme_fg_color, 0.05); }");
  std::string quem = t("Aprendi que…");
  if (const std::string nome = comoTexto(campo(proposta.json(), "agente_nome")); !nome.empty()) quem += " · " + nome;
  pendurar(c, rotulo(quem, "label { font-size: 11px; opacity: 0.7; }"));
  pendurar(c, rotulo(comoTexto(campo(proposta.json(), "texto"))));
  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_END);
  Pagina* pp = &p;
  GtkWidget* fora = gtk_button_new_with_label(t("Descartar"));
  gtk_widget_set_name(fora, ("aprendizado-descartar-" + id).c_str());
  gtk::aoClicar(fora, [pp, proposta] {
    if (*pp->viva) base::disparar(descartar(pp, pp->viva, proposta), "descartar um aprendizado");
  });
  gtk_box_pack_start(GTK_BOX(botoes), fora, FALSE, FALSE, 0);
  if (podeAprovar) {
    GtkWidget* sim = gtk_button_new_with_label(t("Revisar e aprovar"));
    gtk_widget_set_name(sim, ("aprendizado-aprovar-" + id).c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(sim), "suggested-action");
    gtk::aoClicar(sim, [pp, proposta] {
      if (*pp->viva) base::disparar(aprovar(pp, pp->viva, proposta), "aprovar um aprendizado");
    });
    gtk_box_pack_start(GTK_BOX(botoes), sim, FALSE, FALSE, 0);
  }
  pendurar(c, botoes);
  return c;
}

} // namespace

void montarAprendizados(Pagina& p) {
  const auto& at = AtendenteEstado::instance();
  const auto& contas = MensagensEstado::instance().contas();
  std::string feito;
  for (const auto& x : p.propostos) feito += x.json().dump() + "\n";
  for (const auto& a : at.agentes())
    feito += comoTexto(campo(a.json(), "id")) + comoTexto(campo(a.json(), "nome")) +
             campo(a.json(), "aprendizados").dump() + "\n";
  for (const auto& c : contas) feito += c.id() + c.papel() + "\n";
  if (feito == p.feitoAprendizados) return;
  p.feitoAprendizados = feito;

  GtkWidget* col = p.aprendizados;
  gtk::esvaziar(col);
  pendurar(col, rotulo(t("Quando a IA passa uma conversa por não saber e alguém da equipe responde, ela propõe o que "
                         "aprendeu. Só o que você aprovar vira conhecimento do agente; a conversa não fica guardada.")));
  pendurar(col, rotulo(t("Para aprovar"), "label { font-weight: 700; margin-top: 6px; }"));
  if (p.propostos.empty()) {
    GtkWidget* nada = rotulo(t("Nada para aprovar agora."), "label { opacity: 0.7; }");
    gtk_widget_set_name(nada, "aprendizados-vazio");
    pendurar(col, nada);
  }
  for (const auto& x : p.propostos)
    pendurar(col, cartaoDaProposta(p, x, atendente_page::podeAprovar(x, at.agentes(), contas)));

  pendurar(col, rotulo(t("Já aprovados"), "label { font-weight: 700; margin-top: 10px; }"));
  Pagina* pp = &p;
  for (const auto& a : at.agentes()) {
    const std::string agenteId = comoTexto(campo(a.json(), "id"));
    pendurar(col, rotulo(comoTexto(campo(a.json(), "nome")), "label { font-weight: 600; }"));
    const Json& lista = campo(a.json(), "aprendizados");
    if (!lista.is_array() || lista.empty()) {
      pendurar(col, rotulo(t("Nenhum ainda."), "label { opacity: 0.7; }"));
      continue;
    }
    for (const auto& l : lista) {
      if (!l.is_object()) continue;
      const std::string texto = comoTexto(campo(l, "texto"));
      GtkWidget* b = gtk_button_new();
      gtk_widget_set_name(b, ("aprendizado-aprovado-" + agenteId + "-" + comoTexto(campo(l, "id"))).c_str());
      gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
      gtk_box_pack_start(GTK_BOX(linha), rotulo(texto), TRUE, TRUE, 0);
      gtk_box_pack_end(GTK_BOX(linha), gtk_image_new_from_icon_name("document-edit-symbolic", GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
      gtk_container_add(GTK_CONTAINER(b), linha);
      atk_object_set_name(gtk_widget_get_accessible(b), texto.c_str());
      ValorJson aprendizado(l);
      gtk::aoClicar(b, [pp, agenteId, aprendizado] {
        if (*pp->viva) base::disparar(editarAprovado(pp, pp->viva, agenteId, aprendizado), "editar um aprendizado");
      });
      pendurar(col, b);
    }
  }
  gtk_widget_show_all(col);
}

base::Tarefa<void> lerPropostos(Pagina* p, std::shared_ptr<bool> viva) {
  if (!*viva) co_return;
  const std::uint64_t leitura = ++p->leitura;
  auto& mensagens = MensagensEstado::instance();
  std::vector<ValorJson> lidos;
  try {
    auto abrir = mensagens.banco();
    auto banco = co_await std::move(abrir);
    if (banco) {
      auto leitura = banco->aprendizadosPropostos(mensagens.idsDasContas());
      for (auto& x : co_await std::move(leitura)) lidos.emplace_back(Json(x));
    }
  } catch (...) {
    // The list stays as it was.
    co_return;
  }
  // Reads overlap on every inbox notice; the latest one started decides.
  if (!*viva || leitura != p->leitura) co_return;
  p->propostos = std::move(lidos);
  montarAprendizados(*p);
  atualizarSelo(*p);
}

} // namespace zerezi::atendente_page_detalhe
