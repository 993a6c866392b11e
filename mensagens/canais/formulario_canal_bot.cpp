#include "mensagens/canais/formulario_canal_bot.hpp"

#include <glib.h>
#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace formulario_canal_bot_detalhe {

using nlohmann::json;

bool soDigitos(std::string_view texto, std::size_t maximo) {
  if (texto.empty() || texto.size() > maximo) return false;
  for (char c : texto)
    if (!g_ascii_isdigit(c)) return false;
  return true;
}

// One or more digits, ":", then at least 20 of A-Z a-z 0-9 _ -.
bool tokenDoTelegram(std::string_view token) {
  const auto p = token.find(':');
  if (p == std::string_view::npos || !soDigitos(token.substr(0, p), token.size())) return false;
  const std::string_view resto = token.substr(p + 1);
  if (resto.size() < 20) return false;
  for (char c : resto)
    if (!g_ascii_isalnum(c) && c != '_' && c != '-') return false;
  return true;
}

struct Formulario {
  CanalBot canal = CanalBot::telegram;
  EnvioDoCanalBot enviar;
  std::function<void(bool)> fechar;

  GtkWidget* raiz = nullptr;
  GtkWidget* titulo = nullptr;
  GtkWidget* campos = nullptr; // gone once connected, with the four fields
  GtkWidget* apelido = nullptr;
  GtkWidget* channelId = nullptr;
  GtkWidget* channelSecret = nullptr;
  GtkWidget* token = nullptr;
  GtkWidget* depois = nullptr;
  GtkWidget* webhook = nullptr;
  GtkWidget* erro = nullptr;
  GtkWidget* cancelar = nullptr;
  GtkWidget* conectar = nullptr;
  GtkWidget* rotuloDoConectar = nullptr;
  GtkWidget* giro = nullptr;

  bool enviando = false;
  bool pronto = false;
  bool removido = false;

  std::string lido(GtkWidget* campo) const { return campo ? gtk_entry_get_text(GTK_ENTRY(campo)) : ""; }
  DadosDoCanalBot dados() const { return {lido(apelido), lido(channelId), lido(channelSecret), lido(token)}; }

  void mostrarErro(const std::string& texto) {
    gtk_label_set_text(GTK_LABEL(erro), texto.c_str());
    gtk_widget_set_visible(erro, !texto.empty());
  }

  void marcarEnvio(bool sim) {
    enviando = sim;
    for (GtkWidget* c : {apelido, channelId, channelSecret, token})
      if (c) gtk_widget_set_sensitive(c, !sim);
    gtk_widget_set_sensitive(cancelar, !sim);
    gtk_widget_set_sensitive(conectar, !sim);
    gtk_widget_set_visible(rotuloDoConectar, !sim);
    gtk_widget_set_visible(giro, sim);
    if (sim) gtk_spinner_start(GTK_SPINNER(giro));
    else gtk_spinner_stop(GTK_SPINNER(giro));
  }

  void limparSegredos() {
    for (GtkWidget* c : {channelSecret, token})
      if (c) gtk_entry_set_text(GTK_ENTRY(c), "");
  }

  void ficarPronto(const std::string& endereco) {
    limparSegredos();
    pronto = true;
    // The fields leave with their widgets: nothing typed stays on screen.
    gtk_widget_destroy(campos);
    campos = apelido = channelId = channelSecret = token = nullptr;
    gtk_label_set_text(GTK_LABEL(titulo), t("Conexão pronta"));
    if (GtkWidget* topo = gtk_widget_get_toplevel(raiz); GTK_IS_WINDOW(topo))
      gtk_window_set_title(GTK_WINDOW(topo), t("Conexão pronta"));
    if (depois) {
      gtk_label_set_text(GTK_LABEL(webhook), endereco.c_str());
      atk_object_set_name(gtk_widget_get_accessible(webhook), endereco.c_str());
      gtk_widget_set_no_show_all(depois, FALSE);
      gtk_widget_show_all(depois);
    }
    gtk_button_set_label(GTK_BUTTON(cancelar), t("Fechar"));
    atk_object_set_name(gtk_widget_get_accessible(cancelar), t("Fechar"));
    gtk_widget_hide(conectar);
  }
};

base::Tarefa<void> enviarFormulario(std::shared_ptr<Formulario> f) {
  if (f->enviando || f->pronto) co_return;
  const DadosDoCanalBot dados = f->dados();
  if (auto problema = problemaDoCanalBot(f->canal, dados)) {
    f->mostrarErro(t(*problema));
    co_return;
  }
  f->marcarEnvio(true);
  f->mostrarErro("");
  bool conectou = false;
  json resposta;
  try {
    auto envio = f->enviar(pedidoDoCanalBot(f->canal, dados));
    resposta = co_await std::move(envio);
    conectou = resposta.is_object() && resposta.value("ok", json()) == json(true);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // A refusal, an unreachable service and a changed account read alike:
    // the typed data stays for another try.
  }
  if (f->removido) co_return;
  f->marcarEnvio(false);
  if (!conectou) {
    f->mostrarErro(t("Não consegui conectar. Confira os dados e tente novamente."));
    co_return;
  }
  f->ficarPronto(base::campo::formaDeTexto(resposta, "webhook"));
}

GtkWidget* rotulo(const std::string& texto, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(l), 52);
  return l;
}

// A labelled field; secrets hide what is typed and take a long token.
GtkWidget* campo(GtkWidget* coluna, const char* nome, const std::string& rotuloDoCampo, bool segredo) {
  GtkWidget* titulo = rotulo(rotuloDoCampo);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "dim-label");
  GtkWidget* e = gtk_entry_new();
  gtk_widget_set_name(e, nome);
  gtk_entry_set_max_length(GTK_ENTRY(e), segredo ? 4096 : 60);
  gtk_entry_set_input_hints(GTK_ENTRY(e), GTK_INPUT_HINT_NO_SPELLCHECK);
  if (segredo) {
    gtk_entry_set_visibility(GTK_ENTRY(e), FALSE);
    gtk_entry_set_invisible_char(GTK_ENTRY(e), 0x2022);
    // Input methods keep no history of a password.
    gtk_entry_set_input_purpose(GTK_ENTRY(e), GTK_INPUT_PURPOSE_PASSWORD);
  }
  gtk_entry_set_activates_default(GTK_ENTRY(e), TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(titulo), e);
  atk_object_set_name(gtk_widget_get_accessible(e), rotuloDoCampo.c_str());
  gtk_box_pack_start(GTK_BOX(coluna), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), e, FALSE, FALSE, 0);
  return e;
}

} // namespace formulario_canal_bot_detalhe

const char* chaveDoCanalBot(CanalBot canal) { return canal == CanalBot::line ? "line" : "telegram"; }

const char* rotuloDoCanalBot(CanalBot canal) { return canal == CanalBot::line ? "LINE Official Account" : "Telegram"; }

std::optional<std::string> problemaDoCanalBot(CanalBot canal, const DadosDoCanalBot& dados) {
  using namespace formulario_canal_bot_detalhe;
  const std::string token = base::aparar(dados.token);
  const std::string id = base::aparar(dados.channelId);
  const bool line = canal == CanalBot::line;
  if (token.empty() || (line && (id.empty() || base::aparar(dados.channelSecret).empty())))
    return "Preencha todos os campos.";
  if (line ? !soDigitos(id, 30) : !tokenDoTelegram(token)) return "Confira o formato dos dados da conta.";
  return std::nullopt;
}

nlohmann::json pedidoDoCanalBot(CanalBot canal, const DadosDoCanalBot& dados) {
  nlohmann::json r{{"apelido", base::aparar(dados.apelido)}, {"token", base::aparar(dados.token)}};
  if (canal == CanalBot::line) {
    r["channel_id"] = base::aparar(dados.channelId);
    r["channel_secret"] = base::aparar(dados.channelSecret);
  }
  return r;
}

bool formularioCanalBotEnviando(GtkWidget* formulario) {
  auto* f = formulario ? static_cast<std::shared_ptr<formulario_canal_bot_detalhe::Formulario>*>(
                             g_object_get_data(G_OBJECT(formulario), "zerezi-formulario-bot"))
                       : nullptr;
  return f && (*f)->enviando;
}

GtkWidget* FormularioCanalBot(CanalBot canal, EnvioDoCanalBot enviar, std::function<void(bool conectado)> fechar) {
  using namespace formulario_canal_bot_detalhe;
  auto f = std::make_shared<Formulario>();
  f->canal = canal;
  f->enviar = std::move(enviar);
  f->fechar = std::move(fechar);
  const bool line = canal == CanalBot::line;

  f->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(f->raiz, ("canal-formulario-" + std::string(chaveDoCanalBot(canal))).c_str());
  f->titulo = rotulo(rotuloDoCanalBot(canal), "canal-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(f->titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(f->raiz), f->titulo, FALSE, FALSE, 0);

  f->campos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(f->campos),
                     rotulo(line ? t("LINE pessoal não tem API. Conecte uma LINE Official Account com Messaging API.")
                                 : t("O bot não lê suas conversas pessoais. A pessoa precisa iniciar a conversa com ele."),
                            "canal-introducao"),
                     FALSE, FALSE, 0);
  GtkWidget* instrucao = rotulo(
      line ? t("No LINE Developers, abra o canal Messaging API e copie Channel ID, Channel secret e o token de acesso "
               "longo.")
           : t("Crie seu bot no @BotFather e cole o token. O Zerezi recebe mensagens enviadas ao bot, inclusive em "
               "grupos onde ele participa. O modo de privacidade do bot limita o que chega dos grupos."),
      "canal-instrucao");
  gtk_style_context_add_class(gtk_widget_get_style_context(instrucao), "dim-label");
  gtk_box_pack_start(GTK_BOX(f->campos), instrucao, FALSE, FALSE, 0);
  f->apelido = campo(f->campos, "canal-apelido", t("Apelido da conta"), false);
  if (line) {
    f->channelId = campo(f->campos, "canal-id", t("Channel ID"), false);
    f->channelSecret = campo(f->campos, "canal-segredo", t("Channel secret"), true);
  }
  f->token = campo(f->campos, "canal-token", line ? t("Token de acesso longo") : t("Token do bot"), true);
  gtk_box_pack_start(GTK_BOX(f->raiz), f->campos, FALSE, FALSE, 0);

  if (line) {
    GtkWidget* cota = rotulo(t("Quando o token de resposta não estiver disponível, o envio usa push e conta na cota "
                               "mensal do seu plano LINE."),
                             "canal-cota");
    gtk_style_context_add_class(gtk_widget_get_style_context(cota), "dim-label");
    gtk_box_pack_start(GTK_BOX(f->raiz), cota, FALSE, FALSE, 0);
    f->depois = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    gtk_widget_set_no_show_all(f->depois, TRUE);
    gtk_box_pack_start(GTK_BOX(f->depois),
                       rotulo(t("Depois de conectar, copie o webhook abaixo no LINE Official Account Manager e ative "
                                "Usar webhook. Mantenha o modo Chat ligado.")),
                       FALSE, FALSE, 0);
    GtkWidget* legenda = rotulo(t("Webhook da conta"));
    gtk_style_context_add_class(gtk_widget_get_style_context(legenda), "dim-label");
    gtk_box_pack_start(GTK_BOX(f->depois), legenda, FALSE, FALSE, 0);
    f->webhook = rotulo("", "canal-webhook");
    gtk_label_set_selectable(GTK_LABEL(f->webhook), TRUE);
    gtk_label_set_line_wrap_mode(GTK_LABEL(f->webhook), PANGO_WRAP_CHAR);
    gtk_box_pack_start(GTK_BOX(f->depois), f->webhook, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(f->raiz), f->depois, FALSE, FALSE, 0);
  }

  f->erro = rotulo("", "canal-erro");
  gtk_style_context_add_class(gtk_widget_get_style_context(f->erro), "error");
  gtk_widget_set_no_show_all(f->erro, TRUE);
  gtk_box_pack_start(GTK_BOX(f->raiz), f->erro, FALSE, FALSE, 0);

  GtkWidget* acoes = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(acoes), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(acoes), 8);
  gtk_widget_set_margin_top(acoes, 8);
  f->cancelar = gtk_button_new_with_label(t("Cancelar"));
  gtk_widget_set_name(f->cancelar, "canal-fechar");
  atk_object_set_name(gtk_widget_get_accessible(f->cancelar), t("Cancelar"));
  f->conectar = gtk_button_new();
  gtk_widget_set_name(f->conectar, "canal-conectar");
  gtk_widget_set_can_default(f->conectar, TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(f->conectar), "suggested-action");
  atk_object_set_name(gtk_widget_get_accessible(f->conectar), t("Conectar"));
  GtkWidget* miolo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  f->rotuloDoConectar = gtk_label_new(t("Conectar"));
  f->giro = gtk_spinner_new();
  gtk_widget_set_no_show_all(f->giro, TRUE);
  gtk_box_pack_start(GTK_BOX(miolo), f->rotuloDoConectar, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(miolo), f->giro, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(f->conectar), miolo);
  gtk_container_add(GTK_CONTAINER(acoes), f->cancelar);
  gtk_container_add(GTK_CONTAINER(acoes), f->conectar);
  gtk_box_pack_start(GTK_BOX(f->raiz), acoes, FALSE, FALSE, 0);

  std::weak_ptr<Formulario> fraco = f;
  gtk::aoClicar(f->cancelar, [fraco] {
    auto q = fraco.lock();
    if (q && !q->enviando && q->fechar) q->fechar(q->pronto);
  });
  gtk::aoClicar(f->conectar, [fraco] {
    if (auto q = fraco.lock()) base::disparar(enviarFormulario(q), "conectar o canal de bot");
  });
  // Enter in a field sends, as the filled button would.
  g_signal_connect(f->raiz, "realize", G_CALLBACK(+[](GtkWidget*, gpointer botao) {
                     gtk_widget_grab_default(GTK_WIDGET(botao));
                   }),
                   f->conectar);
  g_signal_connect(f->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer dado) {
                     static_cast<Formulario*>(dado)->removido = true;
                   }),
                   f.get());
  g_object_set_data_full(G_OBJECT(f->raiz), "zerezi-formulario-bot", new std::shared_ptr<Formulario>(f),
                         [](gpointer d) { delete static_cast<std::shared_ptr<Formulario>*>(d); });
  return f->raiz;
}

} // namespace zerezi
