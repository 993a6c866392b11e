#include "ui/ia_local_page/secoes.hpp"

#include <atk/atk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "base/numeros.hpp"
#include "base/tarefa.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/servidor_local/controlador_servidor.hpp"
#include "ia_local/servidor_local/modelos_api.hpp"
#include "ia_local/servidor_local/servidor_api.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/miolo.hpp"

namespace zerezi {

namespace servidor_painel {

struct Exemplo {
  GtkWidget* rotulo;
  std::string modelo;
};

// The panel's own state: the field texts, the exposure switch and its own
// error. Everything else is read from the controller at each notification.
// The panel is built once; a notification (every API request makes one)
// only updates the switch, the status lines, the address, the profiles and
// the log, so what the person typed and has not applied stays as typed.
struct Estado : std::enable_shared_from_this<Estado> {
  explicit Estado(IaLocal& i) : ia(i), c(i.servidorLocal()) {}
  IaLocal& ia;
  ControladorServidorLocal& c;
  GtkWidget* raiz = nullptr;
  GtkWidget* coluna = nullptr;
  GtkWidget* campoPorta = nullptr;
  GtkWidget* campoIps = nullptr;
  GtkWidget* chavePrincipal = nullptr;
  GtkWidget* barra = nullptr;
  guint pulso = 0;
  GtkWidget* avisoDaIa = nullptr;
  GtkWidget* rotuloDoErro = nullptr;
  GtkWidget* chaveExpor = nullptr;
  GtkWidget* lugarDosIps = nullptr;
  GtkWidget* avisoDeExposicao = nullptr;
  GtkWidget* endereco = nullptr;
  GtkWidget* lugarDaChave = nullptr;
  GtkWidget* semPerfis = nullptr;
  GtkWidget* listaDePerfis = nullptr;
  std::string perfisMostrados;
  GtkWidget* velocidade = nullptr;
  GtkWidget* listaDeRegistros = nullptr;
  std::vector<GtkWidget*> linhasDoRegistro;
  std::vector<std::pair<GtkWidget*, std::string>> exemplos; // label, text with placeholders
  std::string modeloDoExemplo = "modelo-local";
  bool expor = false;
  std::string erro;
  base::Ouvivel::Id ouvinte = 0;
  base::Ouvivel::Id ouvinteDaIa = 0;
  guint ocioso = 0;
  bool montando = false;

  void montar();
  void atualizar();
  void por(GtkWidget* w);
  void montarChave();
  void montarRede();
  void montarEndereco();
  void montarPerfis();
  void montarRegistros();
  void montarExemplos();
  void atualizarChave(bool ligado);
  void atualizarIps(bool editavel);
  void atualizarCopia(bool ligado);
  void atualizarPerfis(const std::vector<ModeloApiLocal>& perfis);
  void atualizarRegistros(ServidorApiLocal* servidor);
  void pulsar(bool ligar);
  void agendar();
  std::string enderecoMostrado() const;
  void atualizarEndereco();
  void alternar(bool ligar);
  void pedirExposicao(GtkWidget* chave);
};

void css(GtkWidget* w, const std::string& regras) {
  GtkCssProvider* p = gtk_css_provider_new();
  const std::string texto = "* {" + regras + "}";
  gtk_css_provider_load_from_data(p, texto.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(p),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(p);
}

GtkWidget* rotulo(const std::string& texto, const char* nome = nullptr, const std::string& regras = {}) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  if (nome) gtk_widget_set_name(l, nome);
  if (!regras.empty()) css(l, regras);
  return l;
}

// Shown or hidden by the updates alone, whatever show_all does to the column.
GtkWidget* ocultavel(GtkWidget* w) {
  gtk_widget_set_no_show_all(w, TRUE);
  return w;
}

void definirTexto(GtkWidget* l, const std::string& texto) {
  if (texto != gtk_label_get_text(GTK_LABEL(l))) gtk_label_set_text(GTK_LABEL(l), texto.c_str());
}

GtkWidget* apagado(GtkWidget* w) {
  gtk_style_context_add_class(gtk_widget_get_style_context(w), "dim-label");
  return w;
}

void ligarSinal(GtkWidget* w, const char* sinal, std::function<void(GtkWidget*)> f) {
  auto* fn = new std::function<void(GtkWidget*)>(std::move(f));
  g_signal_connect_data(w, sinal, G_CALLBACK(+[](GtkWidget* o, gpointer d) {
                          (*static_cast<std::function<void(GtkWidget*)>*>(d))(o);
                        }),
                        fn, [](gpointer d, GClosure*) { delete static_cast<std::function<void(GtkWidget*)>*>(d); },
                        GConnectFlags{});
}

void ligarMudanca(GtkWidget* chave, std::function<void(GtkWidget*)> f) {
  auto* fn = new std::function<void(GtkWidget*)>(std::move(f));
  g_signal_connect_data(chave, "notify::active", G_CALLBACK(+[](GtkWidget* o, GParamSpec*, gpointer d) {
                          (*static_cast<std::function<void(GtkWidget*)>*>(d))(o);
                        }),
                        fn, [](gpointer d, GClosure*) { delete static_cast<std::function<void(GtkWidget*)>*>(d); },
                        GConnectFlags{});
}

GtkWidget* linhaDeChave(const char* nome, const std::string& titulo, const std::string& linha, bool ligada, bool sensivel,
                        GtkWidget** chaveSaida) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), rotulo(titulo, nullptr, "font-weight: 600;"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), apagado(rotulo(linha, nullptr, "font-size: 12.5px;")), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
  GtkWidget* chave = gtk_switch_new();
  gtk_widget_set_name(chave, nome);
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  gtk_switch_set_active(GTK_SWITCH(chave), ligada);
  gtk_widget_set_sensitive(chave, sensivel);
  atk_object_set_name(gtk_widget_get_accessible(chave), titulo.c_str());
  gtk_box_pack_end(GTK_BOX(caixa), chave, FALSE, FALSE, 0);
  *chaveSaida = chave;
  return caixa;
}

GtkWidget* titulo(const std::string& texto) { return rotulo(texto, nullptr, "font-weight: 700; font-size: 15px;"); }

GtkWidget* divisor() { return gtk_separator_new(GTK_ORIENTATION_HORIZONTAL); }

std::string trocar(std::string texto, const std::string& de, const std::string& para) {
  for (std::size_t i = texto.find(de); i != std::string::npos; i = texto.find(de, i + para.size()))
    texto.replace(i, de.size(), para);
  return texto;
}

const char* const kCurl =
    "curl <base>/models -H \"Authorization: Bearer $ZEREZI_LOCAL_KEY\"\n"
    "curl <base>/chat/completions \\\n"
    "  -H \"Authorization: Bearer $ZEREZI_LOCAL_KEY\" \\\n"
    "  -H \"Content-Type: application/json\" \\\n"
    "  -d '{\"model\":\"<model>\",\"messages\":[{\"role\":\"user\",\"content\":\"Hello\"}],\"stream\":true}' ";
const char* const kPython =
    "import os\n"
    "from openai import OpenAI\n"
    "client = OpenAI(base_url=\"<base>\", api_key=os.environ[\"ZEREZI_LOCAL_KEY\"])\n"
    "print(client.chat.completions.create(model=\"<model>\", messages=[{\"role\":\"user\",\"content\":\"Hello\"}]))";
const char* const kNode =
    "import OpenAI from \"openai\";\n"
    "const client = new OpenAI({baseURL: \"<base>\", apiKey: process.env.ZEREZI_LOCAL_KEY});\n"
    "console.log(await client.chat.completions.create({model: \"<model>\", messages: [{role: \"user\", content: "
    "\"Hello\"}]}));";
const char* const kContinue = "name: Zerezi Local\n"
                              "version: 1.0.0\n"
                              "schema: v1\n"
                              "models:\n"
                              "  - name: Zerezi Local\n"
                              "    provider: openai\n"
                              "    model: <model>\n"
                              "    apiBase: <base>\n"
                              "    useResponsesApi: false\n"
                              "    apiKey: ${{ secrets.ZEREZI_LOCAL_KEY }}";

std::string Estado::enderecoMostrado() const {
  if (c.ligado()) return c.baseUrl();
  return std::string("http://127.0.0.1:") + gtk_entry_get_text(GTK_ENTRY(campoPorta)) + "/v1";
}

void Estado::atualizarEndereco() {
  const std::string base = enderecoMostrado();
  if (endereco) definirTexto(endereco, base);
  for (auto& [l, modelo] : exemplos) definirTexto(l, trocar(trocar(modelo, "<base>", base), "<model>", modeloDoExemplo));
}

void Estado::agendar() {
  if (ocioso || !raiz) return;
  std::weak_ptr<Estado>* fraco = new std::weak_ptr<Estado>(shared_from_this());
  ocioso = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        if (auto e = static_cast<std::weak_ptr<Estado>*>(d)->lock()) {
          e->ocioso = 0;
          e->atualizar();
        }
        return G_SOURCE_REMOVE;
      },
      fraco, [](gpointer d) { delete static_cast<std::weak_ptr<Estado>*>(d); });
}

// Everything up to building the settings is checked here; a bad port or
// address never reaches the controller.
void Estado::alternar(bool ligar) {
  std::weak_ptr<Estado> fraco = weak_from_this();
  if (!ligar) {
    base::disparar(c.desligar(), "desligar o servidor local");
    return;
  }
  std::optional<ConfigServidorApi> config;
  try {
    const std::string porta = gtk_entry_get_text(GTK_ENTRY(campoPorta));
    if (!std::regex_match(porta, std::regex("[0-9]{1,5}"))) throw std::invalid_argument("port");
    const int n = std::stoi(porta);
    if (n < 1024 || n > 65535) throw std::invalid_argument("port");
    std::vector<std::string> ips;
    if (expor) {
      const std::string texto = gtk_entry_get_text(GTK_ENTRY(campoIps));
      std::set<std::string> vistos;
      const std::regex separador("[,\\s]+");
      for (std::sregex_token_iterator it(texto.begin(), texto.end(), separador, -1), fim; it != fim; ++it)
        if (!it->str().empty() && vistos.insert(it->str()).second) ips.push_back(it->str());
    }
    config.emplace(ips, n, expor);
  } catch (const std::exception&) {
    erro = t("Use porta de 1024 a 65535 e IPs IPv4 privados separados por vírgula.");
    agendar();
    return;
  }
  erro.clear();
  agendar();
  base::disparar(c.ligar(std::move(*config)), "ligar o servidor local");
}

void Estado::pedirExposicao(GtkWidget* chave) {
  GtkWidget* janela = gtk_widget_get_toplevel(raiz);
  GtkWidget* d = gtk_message_dialog_new(GTK_IS_WINDOW(janela) ? GTK_WINDOW(janela) : nullptr, GTK_DIALOG_MODAL,
                                        GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", t("Expor o servidor na rede local?"));
  gtk_widget_set_name(d, "servidor-confirmar-exposicao");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(d), "%s",
      t("A chave e as conversas viajam pela rede sem criptografia. Use só em uma rede em que você confia."));
  gtk_dialog_add_button(GTK_DIALOG(d), t("Cancelar"), GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(d), t("Expor na rede"), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  std::weak_ptr<Estado> fraco = weak_from_this();
  auto* fn = new std::function<void(int)>([fraco, chave](int resposta) {
    auto e = fraco.lock();
    if (!e) return;
    e->expor = resposta == GTK_RESPONSE_ACCEPT;
    (void)chave;
    e->agendar();
  });
  g_signal_connect_data(d, "response", G_CALLBACK(+[](GtkDialog* dialogo, int resposta, gpointer dado) {
                          (*static_cast<std::function<void(int)>*>(dado))(resposta);
                          gtk_widget_destroy(GTK_WIDGET(dialogo));
                        }),
                        fn, [](gpointer dado, GClosure*) { delete static_cast<std::function<void(int)>*>(dado); },
                        GConnectFlags{});
  gtk_widget_show_all(d);
}

void Estado::por(GtkWidget* w) { gtk_box_pack_start(GTK_BOX(coluna), w, FALSE, FALSE, 0); }

void Estado::montarChave() {
  GtkWidget* linhaPrincipal = linhaDeChave("servidor-ligar", t("Servidor local"),
                                           t("API compatível com OpenAI para seus programas. Desligada por padrão."),
                                           c.ligado(), !c.ocupado(), &chavePrincipal);
  gtk_widget_set_name(linhaPrincipal, "ia-local-servidor");
  por(linhaPrincipal);
  ligarMudanca(chavePrincipal, [fraco = weak_from_this()](GtkWidget* w) {
    auto e = fraco.lock();
    if (!e || e->montando) return;
    e->alternar(gtk_switch_get_active(GTK_SWITCH(w)));
  });
  barra = ocultavel(gtk_progress_bar_new());
  gtk_widget_set_name(barra, "servidor-progresso");
  ligarSinal(barra, "destroy", [fraco = weak_from_this()](GtkWidget*) {
    if (auto e = fraco.lock()) e->pulsar(false);
  });
  por(barra);
  por(avisoDaIa = ocultavel(
          apagado(rotulo(t("Ative a IA local e baixe um modelo antes de ligar o servidor."), "servidor-aviso-ia"))));
  por(rotuloDoErro = ocultavel(rotulo({}, "servidor-erro", "color: @error_color;")));
}

void Estado::pulsar(bool ligar) {
  if (ligar == (pulso != 0)) return;
  if (!ligar) {
    g_source_remove(pulso);
    pulso = 0;
    return;
  }
  gtk_progress_bar_pulse(GTK_PROGRESS_BAR(barra));
  pulso = g_timeout_add(120, +[](gpointer b) -> gboolean {
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(b));
    return G_SOURCE_CONTINUE;
  }, barra);
}

void Estado::montarRede() {
  GtkWidget* porta = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  por(rotulo(t("Porta da API"), nullptr, "font-weight: 600;"));
  gtk_box_pack_start(GTK_BOX(porta), campoPorta, FALSE, FALSE, 0);
  por(porta);

  por(linhaDeChave("servidor-expor", t("Expor na rede local"),
                   t("Chave e lista de IPs obrigatórias. HTTP sem cifra: use apenas uma rede confiável."), expor, true,
                   &chaveExpor));
  ligarMudanca(chaveExpor, [fraco = weak_from_this()](GtkWidget* w) {
    auto e = fraco.lock();
    if (!e || e->montando) return;
    if (gtk_switch_get_active(GTK_SWITCH(w))) {
      // Put back until confirmed: the key and the conversations would cross the network in the clear.
      e->montando = true;
      gtk_switch_set_active(GTK_SWITCH(w), FALSE);
      e->montando = false;
      e->pedirExposicao(w);
    } else {
      e->expor = false;
      e->agendar();
    }
  });
  lugarDosIps = ocultavel(gtk_box_new(GTK_ORIENTATION_VERTICAL, 10));
  por(lugarDosIps);
}

// The field is the panel's own and outlives its place: taken out, not destroyed.
void Estado::atualizarIps(bool editavel) {
  gtk_widget_set_sensitive(campoIps, editavel);
  const bool posto = gtk_widget_get_parent(campoIps) != nullptr;
  if (expor && !posto) {
    GtkWidget* titulo = rotulo(t("IPs permitidos"), nullptr, "font-weight: 600;");
    gtk_box_pack_start(GTK_BOX(lugarDosIps), titulo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(lugarDosIps), campoIps, FALSE, FALSE, 0);
    gtk_widget_show_all(titulo);
    gtk_widget_show(campoIps);
  } else if (!expor && posto) {
    gtk_container_remove(GTK_CONTAINER(lugarDosIps), campoIps);
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(lugarDosIps));
    for (GList* l = filhos; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(filhos);
  }
  gtk_widget_set_visible(lugarDosIps, expor);
}

void Estado::montarEndereco() {
  endereco = rotulo({}, "servidor-endereco", "font-family: monospace;");
  gtk_label_set_selectable(GTK_LABEL(endereco), TRUE);
  por(endereco);
  por(avisoDeExposicao = ocultavel(apagado(rotulo(t("Na outra máquina, substitua 127.0.0.1 pelo IP deste PC.")))));
  lugarDaChave = ocultavel(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  por(lugarDaChave);
  por(apagado(rotulo(t("A chave fica só nesta sessão. Não use sua chave da OpenAI."))));
}

// The key's row exists only while a server runs: made at the start, gone at the stop.
void Estado::atualizarCopia(bool ligado) {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(lugarDaChave));
  const bool posta = filhos != nullptr;
  if (!ligado)
    for (GList* l = filhos; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(filhos);
  gtk_widget_set_visible(lugarDaChave, ligado);
  if (!ligado || posta) return;
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(linha), rotulo(t("Chave de sessão oculta; muda ao religar.")), FALSE, FALSE, 0);
  GtkWidget* copiar = gtk_button_new_from_icon_name("dialog-password-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(copiar, "servidor-copiar-chave");
  gtk_widget_set_tooltip_text(copiar, t("Copiar chave da API"));
  atk_object_set_name(gtk_widget_get_accessible(copiar), t("Copiar chave da API"));
  ligarSinal(copiar, "clicked", [fraco = weak_from_this()](GtkWidget* b) {
    auto e = fraco.lock();
    if (!e) return;
    ServidorApiLocal* s = e->c.servidor();
    const std::string chave = s ? s->chave() : std::string();
    gtk_clipboard_set_text(gtk_widget_get_clipboard(b, GDK_SELECTION_CLIPBOARD), chave.c_str(), -1);
  });
  gtk_box_pack_start(GTK_BOX(linha), copiar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lugarDaChave), linha, FALSE, FALSE, 0);
  gtk_widget_show_all(linha);
}

void Estado::montarPerfis() {
  por(divisor());
  por(titulo(t("Modelos sob demanda")));
  por(apagado(rotulo(t("Até quatro perfis na memória. Modelos ociosos saem quando falta espaço; gerações em uso são preservadas."))));
  por(apagado(rotulo(t("Ferramentas e JSON Schema dependem do modelo. Perfis com sufixo -embedding usam o modo de embeddings."))));
  por(semPerfis = ocultavel(rotulo(t("Os nomes da API aparecem ao ligar o servidor."), "servidor-sem-perfis")));
  listaDePerfis = ocultavel(gtk_box_new(GTK_ORIENTATION_VERTICAL, 6));
  gtk_widget_set_name(listaDePerfis, "servidor-perfis");
  por(listaDePerfis);
}

// The rows are made again only when a profile or its loaded state changed.
void Estado::atualizarPerfis(const std::vector<ModeloApiLocal>& perfis) {
  const std::vector<std::string> carregados = perfis.empty() ? std::vector<std::string>{} : c.carregados();
  const auto carregado = [&](const ModeloApiLocal& p) {
    return std::find(carregados.begin(), carregados.end(), p.nome) != carregados.end();
  };
  std::string assinatura;
  for (const auto& p : perfis) assinatura += p.nome + (p.lento ? "\x01" : "\x02") + (carregado(p) ? "\x01" : "\x02") + '\n';
  gtk_widget_set_visible(semPerfis, perfis.empty());
  gtk_widget_set_visible(listaDePerfis, !perfis.empty());
  if (assinatura == perfisMostrados) return;
  perfisMostrados = std::move(assinatura);
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(listaDePerfis));
  for (GList* l = filhos; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(filhos);
  for (const auto& p : perfis) {
    const bool noMotor = carregado(p);
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* icone = gtk_image_new_from_icon_name(noMotor ? "media-flash-symbolic" : "package-x-generic-symbolic",
                                                    GTK_ICON_SIZE_BUTTON);
    gtk_image_set_pixel_size(GTK_IMAGE(icone), 18);
    gtk_widget_set_name(icone, noMotor ? "servidor-perfil-carregado" : "servidor-perfil-guardado");
    gtk_widget_set_valign(icone, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    GtkWidget* nome = rotulo(p.nome, "servidor-perfil", "font-family: monospace;");
    gtk_label_set_selectable(GTK_LABEL(nome), TRUE);
    gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(textos), apagado(rotulo(p.lento ? t("Roda pesado / pode travar") : t("Roda leve"))), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(listaDePerfis), linha, FALSE, FALSE, 0);
    gtk_widget_show_all(linha);
  }
}

void Estado::montarRegistros() {
  por(divisor());
  por(velocidade = rotulo({}, "servidor-velocidade", "font-weight: 600;"));
  por(apagado(rotulo(t("Registro de requisições: só rota, estado, tempo e uso. Sem conteúdo, IP ou chave."))));
  listaDeRegistros = ocultavel(gtk_box_new(GTK_ORIENTATION_VERTICAL, 2));
  gtk_widget_set_name(listaDeRegistros, "servidor-registros");
  por(listaDeRegistros);
}

// A request adds a line: the lines already there take the new texts, so a
// request never makes the panel anew.
void Estado::atualizarRegistros(ServidorApiLocal* servidor) {
  const std::optional<double> tps = c.tokensPorSegundo();
  definirTexto(velocidade, tps ? preencher(t("{n} tokens/s"), {{"n", base::decimalFixo(*tps, 1)}})
                               : std::string(t("Velocidade ainda não medida")));
  gtk_widget_set_visible(listaDeRegistros, servidor != nullptr);
  std::vector<std::string> linhas;
  if (servidor) {
    const auto registros = servidor->registros();
    for (auto it = registros.rbegin(); it != registros.rend() && linhas.size() < 15; ++it) {
      std::string linha = std::to_string(it->status) + "  " + it->rota + "  " + std::to_string(it->duracaoMs) + " ms";
      if (it->tokens) linha += " · " + std::to_string(*it->tokens) + " tokens";
      linhas.push_back(std::move(linha));
    }
  }
  while (linhasDoRegistro.size() < linhas.size()) {
    GtkWidget* l = rotulo({}, "servidor-registro", "font-family: monospace; font-size: 12px;");
    gtk_box_pack_start(GTK_BOX(listaDeRegistros), l, FALSE, FALSE, 0);
    gtk_widget_show(l);
    linhasDoRegistro.push_back(l);
  }
  while (linhasDoRegistro.size() > linhas.size()) {
    gtk_widget_destroy(linhasDoRegistro.back());
    linhasDoRegistro.pop_back();
  }
  for (std::size_t i = 0; i < linhas.size(); ++i) definirTexto(linhasDoRegistro[i], linhas[i]);
}

void Estado::montarExemplos() {
  por(divisor());
  por(titulo(t("Exemplos de uso")));
  por(apagado(rotulo(t("Nos SDKs, defina ZEREZI_LOCAL_KEY no terminal. No Continue, defina esse segredo em .continue/.env na "
                       "sua pasta de usuário. Use um nome de GET /v1/models."))));
  const std::pair<const char*, std::string> modelos[] = {{"curl · Bash", kCurl},
                                                         {"Python · openai", kPython},
                                                         {"Node · openai", kNode},
                                                         {"VS Code / Continue", kContinue},
                                                         {"Cursor", {}}};
  for (const auto& [nome, texto] : modelos) {
    GtkWidget* exp = gtk_expander_new(nome);
    gtk_widget_set_name(exp, "servidor-exemplo");
    GtkWidget* l = rotulo(texto.empty() ? std::string(t("O Cursor encaminha pedidos pelo serviço dele. Não informe esta "
                                                        "chave ao Cursor nem abra a porta na internet. Use um cliente que "
                                                        "se conecte diretamente ao seu PC."))
                                        : std::string(),
                          nullptr, "font-family: monospace; font-size: 12px;");
    gtk_label_set_selectable(GTK_LABEL(l), TRUE);
    gtk_widget_set_margin_bottom(l, 8);
    gtk_container_add(GTK_CONTAINER(exp), l);
    if (!texto.empty()) exemplos.emplace_back(l, texto);
    por(exp);
  }
}

void Estado::atualizarChave(bool ligado) {
  gtk_switch_set_active(GTK_SWITCH(chavePrincipal), ligado);
  gtk_widget_set_sensitive(chavePrincipal, !c.ocupado());
  gtk_widget_set_visible(barra, c.ocupado());
  pulsar(c.ocupado());
  gtk_widget_set_visible(avisoDaIa, !ia.config().ativo);
  const std::string falha = !erro.empty() ? erro : c.mensagem();
  definirTexto(rotuloDoErro, falha);
  gtk_widget_set_visible(rotuloDoErro, !falha.empty());
}

void Estado::montar() {
  montarChave();
  montarRede();
  montarEndereco();
  montarPerfis();
  montarRegistros();
  montarExemplos();
  gtk_widget_show_all(coluna);
  atualizar();
}

// Only what the controller or the panel's own state changed; the two text
// fields are never written here.
void Estado::atualizar() {
  if (!coluna) return;
  montando = true;
  const bool ligado = c.ligado();
  const bool editavel = !ligado && !c.ocupado();
  ServidorApiLocal* servidor = c.servidor();
  std::vector<ModeloApiLocal> perfis;
  if (servidor) perfis = servidor->modelos().perfis();
  modeloDoExemplo = "modelo-local";
  for (const auto& p : perfis)
    if (!p.embedding) {
      modeloDoExemplo = p.nome;
      break;
    }
  atualizarChave(ligado);
  gtk_widget_set_sensitive(campoPorta, editavel);
  gtk_switch_set_active(GTK_SWITCH(chaveExpor), expor);
  gtk_widget_set_sensitive(chaveExpor, editavel);
  atualizarIps(editavel);
  gtk_widget_set_visible(avisoDeExposicao, expor);
  atualizarCopia(ligado);
  atualizarPerfis(perfis);
  atualizarRegistros(servidor);
  atualizarEndereco();
  montando = false;
}

} // namespace servidor_painel

GtkWidget* ServidorLocalPainel(IaLocal& ia) {
  using namespace servidor_painel;
  auto e = std::make_shared<Estado>(ia);
  e->coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(e->coluna, "ia-local-conteudo-servidor");
  gtk_widget_set_margin_start(e->coluna, 16);
  gtk_widget_set_margin_end(e->coluna, 16);
  gtk_widget_set_margin_top(e->coluna, 16);
  gtk_widget_set_margin_bottom(e->coluna, 32);

  e->campoPorta = g_object_ref_sink(gtk_entry_new());
  gtk_widget_set_name(e->campoPorta, "servidor-porta");
  gtk_entry_set_input_purpose(GTK_ENTRY(e->campoPorta), GTK_INPUT_PURPOSE_DIGITS);
  atk_object_set_name(gtk_widget_get_accessible(e->campoPorta), t("Porta da API"));
  e->campoIps = g_object_ref_sink(gtk_entry_new());
  gtk_widget_set_name(e->campoIps, "servidor-ips");
  gtk_entry_set_placeholder_text(GTK_ENTRY(e->campoIps), "192.168.1.20, 192.168.1.21");
  atk_object_set_name(gtk_widget_get_accessible(e->campoIps), t("IPs permitidos"));

  // A panel opened while the server listens shows the settings it runs with.
  std::string porta = "1234";
  if (ServidorApiLocal* s = e->c.servidor(); s && e->c.ligado()) {
    porta = std::to_string(s->porta());
    if (const ConfigServidorApi* cfg = s->config()) {
      e->expor = cfg->exporNaRede();
      std::string ips;
      for (const auto& ip : cfg->ipsPermitidos()) ips += (ips.empty() ? "" : ", ") + ip;
      gtk_entry_set_text(GTK_ENTRY(e->campoIps), ips.c_str());
    }
  }
  gtk_entry_set_text(GTK_ENTRY(e->campoPorta), porta.c_str());
  ligarSinal(e->campoPorta, "changed", [fraco = std::weak_ptr<Estado>(e)](GtkWidget*) {
    if (auto x = fraco.lock()) x->atualizarEndereco();
  });

  GtkWidget* w = Miolo(e->coluna, 1180);
  gtk_widget_set_name(w, "ia-local-servidor-painel");
  e->raiz = w;
  e->ouvinte = e->c.adicionarOuvinte([fraco = std::weak_ptr<Estado>(e)] {
    if (auto x = fraco.lock()) x->agendar();
  });
  // The local AI's own switch shows here too; both land in one idle update.
  e->ouvinteDaIa = e->ia.adicionarOuvinte([fraco = std::weak_ptr<Estado>(e)] {
    if (auto x = fraco.lock()) x->agendar();
  });
  // The panel's state lives as long as its widget.
  auto* dono = new std::shared_ptr<Estado>(e);
  g_object_set_data_full(G_OBJECT(w), "servidor-painel", dono, [](gpointer d) {
    auto* p = static_cast<std::shared_ptr<Estado>*>(d);
    Estado& x = **p;
    x.c.removerOuvinte(x.ouvinte);
    x.ia.removerOuvinte(x.ouvinteDaIa);
    if (x.ocioso) g_source_remove(x.ocioso);
    x.ocioso = 0;
    if (x.pulso) g_source_remove(x.pulso);
    x.pulso = 0;
    x.raiz = nullptr;
    x.coluna = nullptr;
    g_object_unref(x.campoPorta);
    g_object_unref(x.campoIps);
    delete p;
  });
  e->montar();
  gtk_widget_show_all(w);
  return w;
}

} // namespace zerezi
