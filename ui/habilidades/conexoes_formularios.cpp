// The database and private e-mail forms, and the GitHub and Google
// authorisations in the browser. Passwords typed here go to the service in
// the one request and nowhere else: hidden fields, cleared as the form goes,
// and no failure text of ours repeats what was typed.
#include <gtk/gtk.h>

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/janela/abertura_de_urls.hpp"
#include "base/cancelamento.hpp"
#include "base/endereco_https.hpp"
#include "base/texto.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/dialogos/aguarda_resposta.hpp"
#include "ui/habilidades/conexoes_apoio.hpp"
#include "ui/habilidades/estado_habilidades.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

using conexoes::TipoDeCampo;

enum RespostaDoFormulario { enviar = 1, abrirMcp };

// Overwrites a copy of a secret before its memory is given back.
void apagar(std::string& s) {
  std::fill(s.begin(), s.end(), '\0');
  s.clear();
}

// Reads a password field and empties it, so the text leaves the widget now.
std::string tirarSenha(GtkWidget* campo) {
  std::string s = gtk::textoDoCampo(campo);
  gtk_entry_set_text(GTK_ENTRY(campo), "");
  return s;
}

GtkWidget* escolha(GtkWidget* caixa, const std::string& nome, const std::string& rotulo,
                   const std::vector<std::pair<const char*, const char*>>& opcoes) {
  GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* legenda = gtk_label_new(rotulo.c_str());
  gtk_label_set_xalign(GTK_LABEL(legenda), 0);
  gtk_box_pack_start(GTK_BOX(bloco), legenda, FALSE, FALSE, 0);
  GtkWidget* c = gtk_combo_box_text_new();
  gtk_widget_set_name(c, nome.c_str());
  for (const auto& [valor, texto] : opcoes) gtk_combo_box_text_append(GTK_COMBO_BOX_TEXT(c), valor, texto);
  gtk_combo_box_set_active(GTK_COMBO_BOX(c), 0);
  gtk_label_set_mnemonic_widget(GTK_LABEL(legenda), c);
  atk_object_set_name(gtk_widget_get_accessible(c), rotulo.c_str());
  gtk_box_pack_start(GTK_BOX(bloco), c, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), bloco, FALSE, FALSE, 0);
  return c;
}

// The chosen value; "ssl"/"postgresql" stand for no choice.
std::string valorDe(GtkWidget* escolha, const char* padrao) {
  const char* id = gtk_combo_box_get_active_id(GTK_COMBO_BOX(escolha));
  return id && *id ? id : padrao;
}

GtkWidget* emLinha(GtkWidget* caixa) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  return linha;
}

GtkWidget* cabecalho(const char* texto) {
  GtkWidget* r = gtk_label_new(nullptr);
  gchar* m = g_markup_printf_escaped("<b>%s</b>", texto);
  gtk_label_set_markup(GTK_LABEL(r), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  return r;
}

void botoesDoFormulario(GtkWidget* d, const char* prefixo, const char* confirmar) {
  GtkWidget* cancelar = gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(cancelar, (std::string(prefixo) + "-cancelar").c_str());
  GtkWidget* ok = gtk_dialog_add_button(GTK_DIALOG(d), confirmar, enviar);
  gtk_widget_set_name(ok, (std::string(prefixo) + "-conectar").c_str());
  gtk_button_set_image(GTK_BUTTON(ok), gtk_image_new_from_icon_name("insert-link-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(ok), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(ok), "suggested-action");
  gtk_dialog_set_default_response(GTK_DIALOG(d), enviar);
}

// The text of a failure as a status line shows it.
std::string textoDaFalha(const std::exception& e) { return base::semPrefixoDeExcecao(e.what()); }

} // namespace

base::Tarefa<void> EstadoHabilidades::conectarBanco() {
  if (!montada()) co_return;
  GtkWidget* corpo = nullptr;
  GtkWidget* d = conexoes::novoDialogo(raiz, "formulario-banco", t("Conectar banco externo"), 520, &corpo);
  gtk_box_pack_start(GTK_BOX(corpo),
                     conexoes::nota(t("O Zerezi poderá listar tabelas, entender o esquema e analisar dados. Apenas "
                                      "consultas de leitura são aceitas e a credencial fica cifrada. Use de preferência "
                                      "um usuário do banco que também seja somente leitura.")),
                     FALSE, FALSE, 0);
  GtkWidget* dica = gtk_frame_new(nullptr);
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(dentro), 8);
  gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("network-wired-symbolic", GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro),
                     conexoes::nota(t("SQLite, localhost, VPN ou intranet: use um MCP no computador ou remote que "
                                      "realmente alcança o banco. A credencial e o arquivo permanecem nesse ambiente.")),
                     TRUE, TRUE, 0);
  GtkWidget* mcp = gtk_button_new_with_label(t("Abrir MCP"));
  gtk_widget_set_name(mcp, "banco-abrir-mcp");
  gtk_widget_set_valign(mcp, GTK_ALIGN_CENTER);
  gtk::aoClicar(mcp, [d] { gtk_dialog_response(GTK_DIALOG(d), abrirMcp); });
  gtk_box_pack_end(GTK_BOX(dentro), mcp, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(dica), dentro);
  gtk_box_pack_start(GTK_BOX(corpo), dica, FALSE, FALSE, 0);

  GtkWidget* tipo = escolha(corpo, "banco-tipo", t("Tipo de banco"),
                            {{"postgresql", "PostgreSQL"}, {"mysql", "MySQL"}, {"mariadb", "MariaDB"}});
  GtkWidget* rotulo = conexoes::campo(corpo, "banco-nome", t("Nome para reconhecer"), TipoDeCampo::texto,
                                      t("Ex.: Loja principal"));
  GtkWidget* linha = emLinha(corpo);
  GtkWidget* host =
      conexoes::campo(linha, "banco-servidor", t("Servidor público"), TipoDeCampo::texto, "db.exemplo.com");
  GtkWidget* porta = conexoes::campo(linha, "banco-porta", t("Porta"), TipoDeCampo::numero, {}, "5432");
  GtkWidget* banco = conexoes::campo(corpo, "banco-banco", t("Banco de dados"), TipoDeCampo::texto);
  GtkWidget* usuario = conexoes::campo(corpo, "banco-usuario", t("Usuário"), TipoDeCampo::texto);
  GtkWidget* senha = conexoes::campo(corpo, "banco-senha", t("Senha"), TipoDeCampo::senha);
  // Any choice of engine sets its default port, whatever was typed.
  g_signal_connect(tipo, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer p) {
                     gtk_entry_set_text(GTK_ENTRY(p), valorDe(GTK_WIDGET(c), "postgresql") == "postgresql" ? "5432"
                                                                                                            : "3306");
                   }),
                   porta);
  GtkWidget* ssl = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* sslTextos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* sslRotulo = conexoes::nota(t("Exigir conexão SSL/TLS"), false);
  gtk_box_pack_start(GTK_BOX(sslTextos), sslRotulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(sslTextos), conexoes::nota(t("Recomendado para todo banco acessível pela internet.")),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(ssl), sslTextos, TRUE, TRUE, 0);
  GtkWidget* exigirSsl = gtk_switch_new();
  gtk_widget_set_name(exigirSsl, "banco-ssl");
  gtk_switch_set_active(GTK_SWITCH(exigirSsl), TRUE);
  gtk_widget_set_valign(exigirSsl, GTK_ALIGN_CENTER);
  atk_object_set_name(gtk_widget_get_accessible(exigirSsl), t("Exigir conexão SSL/TLS"));
  gtk_box_pack_end(GTK_BOX(ssl), exigirSsl, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(corpo), ssl, FALSE, FALSE, 0);
  botoesDoFormulario(d, "banco", t("Testar e conectar"));
  gtk_widget_show_all(gtk_dialog_get_content_area(GTK_DIALOG(d)));

  auto espera = std::make_unique<dialogos::AguardaResposta>(d, std::nullopt);
  const int resposta = co_await *espera;
  const std::string engine = valorDe(tipo, "postgresql");
  const std::string textoDaPorta = gtk::textoDoCampo(porta);
  const std::string textoDoHost = base::aparar(gtk::textoDoCampo(host));
  const std::string textoDoBanco = base::aparar(gtk::textoDoCampo(banco));
  const std::string textoDoUsuario = base::aparar(gtk::textoDoCampo(usuario));
  const std::string textoDoRotulo = base::aparar(gtk::textoDoCampo(rotulo));
  const bool comSsl = gtk_switch_get_active(GTK_SWITCH(exigirSsl));
  std::string segredo = tirarSenha(senha);
  espera.reset(); // the form goes before any request

  if (resposta == abrirMcp) {
    apagar(segredo);
    if (montada()) irParaAba(2);
    co_return;
  }
  if (resposta != enviar || !montada()) {
    apagar(segredo);
    co_return;
  }

  const char* provedor = "Bancos de dados";
  conectando = true;
  marcarConexao(provedor, "Testando conexão segura");
  try {
    auto pedirCliente = cliente();
    std::optional<ZiVidu> c = co_await std::move(pedirCliente);
    if (!c) throw std::runtime_error("Entre na sua conta para conectar o banco.");
    const int numero = conexoes::portaOu(textoDaPorta, engine == "postgresql" ? 5432 : 3306);
    auto pedido = c->databaseConectar(textoDoBanco, engine, textoDoHost, textoDoRotulo, segredo, numero, comSsl,
                                      textoDoUsuario);
    apagar(segredo);
    co_await std::move(pedido);
    marcarConexao(provedor, "Conectado com sucesso", false, true);
    if (montada()) {
      auto recarga = carregar();
      co_await std::move(recarga);
    }
    recarregarFerramentasDaCasa();
  } catch (const base::TarefaCancelada&) {
    apagar(segredo);
    throw;
  } catch (const std::exception& e) {
    apagar(segredo);
    marcarConexao(provedor, textoDaFalha(e), true, true);
  }
  if (!montada()) co_return;
  conectando = false;
  repintar();
}

base::Tarefa<void> EstadoHabilidades::conectarEmailPrivado() {
  if (!montada()) co_return;
  GtkWidget* corpo = nullptr;
  GtkWidget* d = conexoes::novoDialogo(raiz, "formulario-email", t("Conectar e-mail privado"), 520, &corpo);
  gtk_box_pack_start(GTK_BOX(corpo),
                     conexoes::nota(t("Use os mesmos dados que você colocaria no aplicativo de e-mail do celular. IMAP "
                                      "lê e organiza; SMTP envia. A senha fica cifrada e nunca volta para o aplicativo.")),
                     FALSE, FALSE, 0);
  GtkWidget* endereco = conexoes::campo(corpo, "email-endereco", t("Seu e-mail"), TipoDeCampo::email);
  GtkWidget* usuario = conexoes::campo(corpo, "email-usuario", t("Usuário"), TipoDeCampo::texto,
                                       t("Normalmente é o e-mail completo"));
  GtkWidget* senha = conexoes::campo(corpo, "email-senha", t("Senha ou senha de aplicativo"), TipoDeCampo::senha);
  const std::vector<std::pair<const char*, const char*>> seguranca{{"ssl", "SSL/TLS"}, {"starttls", "STARTTLS"}};

  gtk_box_pack_start(GTK_BOX(corpo), cabecalho("IMAP"), FALSE, FALSE, 0);
  GtkWidget* linhaImap = emLinha(corpo);
  GtkWidget* imapHost =
      conexoes::campo(linhaImap, "email-imap-servidor", t("Servidor IMAP"), TipoDeCampo::texto, "imap.exemplo.com");
  GtkWidget* imapPorta = conexoes::campo(linhaImap, "email-imap-porta", t("Porta"), TipoDeCampo::numero, {}, "993");
  GtkWidget* imapSeg = escolha(corpo, "email-imap-seguranca", t("Segurança IMAP"), seguranca);

  gtk_box_pack_start(GTK_BOX(corpo), cabecalho("SMTP"), FALSE, FALSE, 0);
  GtkWidget* linhaSmtp = emLinha(corpo);
  GtkWidget* smtpHost =
      conexoes::campo(linhaSmtp, "email-smtp-servidor", t("Servidor SMTP"), TipoDeCampo::texto, "smtp.exemplo.com");
  GtkWidget* smtpPorta = conexoes::campo(linhaSmtp, "email-smtp-porta", t("Porta"), TipoDeCampo::numero, {}, "465");
  GtkWidget* smtpSeg = escolha(corpo, "email-smtp-seguranca", t("Segurança SMTP"), seguranca);
  botoesDoFormulario(d, "email", t("Conectar"));
  gtk_widget_show_all(gtk_dialog_get_content_area(GTK_DIALOG(d)));

  auto espera = std::make_unique<dialogos::AguardaResposta>(d, std::nullopt);
  const int resposta = co_await *espera;
  const std::string email = base::aparar(gtk::textoDoCampo(endereco));
  std::string user = base::aparar(gtk::textoDoCampo(usuario));
  if (user.empty()) user = email;
  const std::string hostImap = base::aparar(gtk::textoDoCampo(imapHost));
  const std::string hostSmtp = base::aparar(gtk::textoDoCampo(smtpHost));
  const int portaImap = conexoes::portaOu(gtk::textoDoCampo(imapPorta), 993);
  const int portaSmtp = conexoes::portaOu(gtk::textoDoCampo(smtpPorta), 465);
  const std::string segImap = valorDe(imapSeg, "ssl");
  const std::string segSmtp = valorDe(smtpSeg, "ssl");
  std::string segredo = tirarSenha(senha);
  espera.reset();

  if (resposta != enviar || !montada()) {
    apagar(segredo);
    co_return;
  }
  const char* provedor = "E-mail privado";
  conectando = true;
  marcarConexao(provedor, "Conectando");
  try {
    auto pedirCliente = cliente();
    std::optional<ZiVidu> c = co_await std::move(pedirCliente);
    if (!c) throw std::runtime_error("Entre na sua conta para conectar o e-mail.");
    auto pedido = c->emailConectar(email, hostImap, portaImap, segImap, segredo, hostSmtp, portaSmtp, segSmtp, user);
    apagar(segredo);
    co_await std::move(pedido);
    marcarConexao(provedor, "Conectado com sucesso", false, true);
    if (montada()) {
      auto recarga = carregar();
      co_await std::move(recarga);
    }
    recarregarFerramentasDaCasa();
  } catch (const base::TarefaCancelada&) {
    apagar(segredo);
    throw;
  } catch (const std::exception& e) {
    apagar(segredo);
    marcarConexao(provedor, textoDaFalha(e), true, true);
  }
  if (!montada()) co_return;
  conectando = false;
  repintar();
}

base::Tarefa<void> EstadoHabilidades::conectarNoNavegador(std::string provedor) {
  const bool github = provedor == "GitHub";
  conectando = true;
  repintar();
  try {
    auto pedirCliente = cliente();
    std::optional<ZiVidu> c = co_await std::move(pedirCliente);
    if (!c)
      throw std::runtime_error(github ? "Entre na sua conta para conectar o GitHub."
                                      : "Entre na sua conta para conectar o Google.");
    auto inicio = github ? c->githubIniciar() : c->googleIniciar();
    const nlohmann::json r = co_await std::move(inicio);
    std::string url;
    if (r.is_object() && r.contains("url") && !r["url"].is_null())
      url = r["url"].is_string() ? r["url"].get<std::string>() : r["url"].dump();
    // Only a secure page of the service may be handed to the browser.
    if (url.empty() || !base::enderecoHttpsComHost(url))
      throw std::runtime_error("Não consegui abrir a autorização agora.");
    try {
      auto abrir = AberturaDeUrls::instance().abrir(url);
      co_await std::move(abrir);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      throw std::runtime_error("Não consegui abrir o navegador.");
    }
    ConsultarConexao consultar = github ? c->githubEstadoLigado() : c->googleEstadoLigado();
    InterpretarConexao interpretar = [](const nlohmann::json& resposta) -> std::string {
      const bool feito = resposta.is_object() && resposta.contains("conectado") &&
                         resposta["conectado"].is_boolean() && resposta["conectado"].get<bool>();
      return feito ? "success" : "pending";
    };
    auto espera = acompanharConexao(std::move(interpretar), std::move(consultar), provedor);
    const bool conectou = co_await std::move(espera);
    if (conectou) {
      if (montada()) {
        auto recarga = carregar();
        co_await std::move(recarga);
      }
      recarregarFerramentasDaCasa();
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    marcarConexao(provedor, textoDaFalha(e), true, true);
  }
  if (!montada()) co_return;
  conectando = false;
  repintar();
}

base::Tarefa<void> EstadoHabilidades::conectarGithub() {
  auto fluxo = conectarNoNavegador("GitHub");
  co_await std::move(fluxo);
}

base::Tarefa<void> EstadoHabilidades::conectarGoogle() {
  auto fluxo = conectarNoNavegador("Google");
  co_await std::move(fluxo);
}

} // namespace zerezi
