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
// error. Everything else is read from the controller at each rebuild.
struct Estado : std::enable_shared_from_this<Estado> {
  explicit Estado(IaLocal& i) : ia(i), c(i.servidorLocal()) {}
  IaLocal& ia;
  ControladorServidorLocal& c;
  GtkWidget* raiz = nullptr;
  GtkWidget* coluna = nullptr;
  // The two fields live as long as the panel, so a rebuild keeps what is typed.
  GtkWidget* campoPorta = nullptr;
  GtkWidget* campoIps = nullptr;
  GtkWidget* endereco = nullptr;
  std::vector<std::pair<GtkWidget*, std::string>> exemplos; // label, text with placeholders
  std::string modeloDoExemplo;
  bool expor = false;
  std::string erro;
  base::Ouvivel::Id ouvinte = 0;
  guint ocioso = 0;
  bool montando = false;

  void reconstruir();
  void por(GtkWidget* w);
  void limpar();
  void montarChave(bool ligado);
  void montarRede(bool editavel);
  void montarEndereco(bool ligado);
  void montarPerfis(const std::vector<ModeloApiLocal>& perfis);
  void montarRegistros(ServidorApiLocal* servidor);
  void montarExemplos();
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
  if (endereco) gtk_label_set_text(GTK_LABEL(endereco), base.c_str());
  for (auto& [l, modelo] : exemplos) {
    const std::string texto = trocar(trocar(modelo, "<base>", base), "<model>", modeloDoExemplo);
    gtk_label_set_text(GTK_LABEL(l), texto.c_str());
  }
}

void Estado::agendar() {
  if (ocioso || !raiz) return;
  std::weak_ptr<Estado>* fraco = new std::weak_ptr<Estado>(shared_from_this());
  ocioso = g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        if (auto e = static_cast<std::weak_ptr<Estado>*>(d)->lock()) {
          e->ocioso = 0;
          e->reconstruir();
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

// The two fields are taken out first: they outlive every rebuild.
void Estado::limpar() {
  for (GtkWidget* campo : {campoPorta, campoIps})
    if (GtkWidget* pai = gtk_widget_get_parent(campo)) gtk_container_remove(GTK_CONTAINER(pai), campo);
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(coluna));
  for (GList* l = filhos; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(filhos);
  endereco = nullptr;
  exemplos.clear();

}

void Estado::montarChave(bool ligado) {
  GtkWidget* principal = nullptr;
  GtkWidget* linhaPrincipal = nullptr;
  por(linhaPrincipal = linhaDeChave("servidor-ligar", t("Servidor local"), t("API compatível com OpenAI para seus programas. Desligada por padrão."),
                   ligado, !c.ocupado(), &principal));
  gtk_widget_set_name(linhaPrincipal, "ia-local-servidor");
  ligarMudanca(principal, [fraco = weak_from_this()](GtkWidget* w) {
    auto e = fraco.lock();
    if (!e || e->montando) return;
    e->alternar(gtk_switch_get_active(GTK_SWITCH(w)));
  });
  if (c.ocupado()) {
    GtkWidget* barra = gtk_progress_bar_new();
    gtk_widget_set_name(barra, "servidor-progresso");
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(barra));
    g_timeout_add_full(G_PRIORITY_DEFAULT, 120, +[](gpointer b) -> gboolean {
      gtk_progress_bar_pulse(GTK_PROGRESS_BAR(b));
      return G_SOURCE_CONTINUE;
    }, g_object_ref(barra), g_object_unref);
    ligarSinal(barra, "destroy", [](GtkWidget* b) { g_source_remove_by_user_data(b); });
    por(barra);
  }
  if (!ia.config().ativo) por(apagado(rotulo(t("Ative a IA local e baixe um modelo antes de ligar o servidor."), "servidor-aviso-ia")));
  const std::string falha = !erro.empty() ? erro : c.mensagem();
  if (!falha.empty()) por(rotulo(falha, "servidor-erro", "color: @error_color;"));

}

void Estado::montarRede(bool editavel) {
  GtkWidget* porta = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  por(rotulo(t("Porta da API"), nullptr, "font-weight: 600;"));
  gtk_widget_set_sensitive(campoPorta, editavel);
  gtk_box_pack_start(GTK_BOX(porta), campoPorta, FALSE, FALSE, 0);
  por(porta);

  GtkWidget* chaveExpor = nullptr;
  por(linhaDeChave("servidor-expor", t("Expor na rede local"),
                   t("Chave e lista de IPs obrigatórias. HTTP sem cifra: use apenas uma rede confiável."), expor, editavel,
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
  if (expor) {
    por(rotulo(t("IPs permitidos"), nullptr, "font-weight: 600;"));
    gtk_widget_set_sensitive(campoIps, editavel);
    por(campoIps);
  }

}

void Estado::montarEndereco(bool ligado) {
  endereco = rotulo({}, "servidor-endereco", "font-family: monospace;");
  gtk_label_set_selectable(GTK_LABEL(endereco), TRUE);
  por(endereco);
  if (expor) por(apagado(rotulo(t("Na outra máquina, substitua 127.0.0.1 pelo IP deste PC."))));
  if (ligado) {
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
    por(linha);
  }
  por(apagado(rotulo(t("A chave fica só nesta sessão. Não use sua chave da OpenAI."))));

}

void Estado::montarPerfis(const std::vector<ModeloApiLocal>& perfis) {
  por(divisor());
  por(titulo(t("Modelos sob demanda")));
  por(apagado(rotulo(t("Até quatro perfis na memória. Modelos ociosos saem quando falta espaço; gerações em uso são preservadas."))));
  por(apagado(rotulo(t("Ferramentas e JSON Schema dependem do modelo. Perfis com sufixo -embedding usam o modo de embeddings."))));
  if (perfis.empty()) {
    por(rotulo(t("Os nomes da API aparecem ao ligar o servidor."), "servidor-sem-perfis"));
  } else {
    const std::vector<std::string> carregados = c.carregados();
    GtkWidget* lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    gtk_widget_set_name(lista, "servidor-perfis");
    for (const auto& p : perfis) {
      const bool carregado = std::find(carregados.begin(), carregados.end(), p.nome) != carregados.end();
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
      GtkWidget* icone = gtk_image_new_from_icon_name(carregado ? "media-flash-symbolic" : "package-x-generic-symbolic",
                                                      GTK_ICON_SIZE_BUTTON);
      gtk_image_set_pixel_size(GTK_IMAGE(icone), 18);
      gtk_widget_set_name(icone, carregado ? "servidor-perfil-carregado" : "servidor-perfil-guardado");
      gtk_widget_set_valign(icone, GTK_ALIGN_START);
      gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
      GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
      GtkWidget* nome = rotulo(p.nome, "servidor-perfil", "font-family: monospace;");
      gtk_label_set_selectable(GTK_LABEL(nome), TRUE);
      gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(textos), apagado(rotulo(p.lento ? t("Roda pesado / pode travar") : t("Roda leve"))), FALSE,
                         FALSE, 0);
      gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
      gtk_box_pack_start(GTK_BOX(lista), linha, FALSE, FALSE, 0);
    }
    por(lista);
  }

}

void Estado::montarRegistros(ServidorApiLocal* servidor) {
  por(divisor());
  const std::optional<double> tps = c.tokensPorSegundo();
  std::string velocidade = t("Velocidade ainda não medida");
  if (tps) velocidade = preencher(t("{n} tokens/s"), {{"n", base::decimalFixo(*tps, 1)}});
  por(rotulo(velocidade, "servidor-velocidade", "font-weight: 600;"));
  por(apagado(rotulo(t("Registro de requisições: só rota, estado, tempo e uso. Sem conteúdo, IP ou chave."))));
  if (servidor) {
    const auto registros = servidor->registros();
    GtkWidget* log = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_widget_set_name(log, "servidor-registros");
    int n = 0;
    for (auto it = registros.rbegin(); it != registros.rend() && n < 15; ++it, ++n) {
      std::string linha = std::to_string(it->status) + "  " + it->rota + "  " + std::to_string(it->duracaoMs) + " ms";
      if (it->tokens) linha += " · " + std::to_string(*it->tokens) + " tokens";
      gtk_box_pack_start(GTK_BOX(log), rotulo(linha, "servidor-registro", "font-family: monospace; font-size: 12px;"), FALSE,
                         FALSE, 0);
    }
    por(log);
  }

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

void Estado::reconstruir() {
  if (!coluna) return;
  montando = true;
  limpar();
  const bool ligado = c.ligado();
  ServidorApiLocal* servidor = c.servidor();
  std::vector<ModeloApiLocal> perfis;
  if (servidor) perfis = servidor->modelos().perfis();
  modeloDoExemplo = "modelo-local";
  for (const auto& p : perfis)
    if (!p.embedding) {
      modeloDoExemplo = p.nome;
      break;
    }
  montarChave(ligado);
  montarRede(!ligado && !c.ocupado());
  montarEndereco(ligado);
  montarPerfis(perfis);
  montarRegistros(servidor);
  montarExemplos();
  atualizarEndereco();
  gtk_widget_show_all(coluna);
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
  // The panel's state lives as long as its widget.
  auto* dono = new std::shared_ptr<Estado>(e);
  g_object_set_data_full(G_OBJECT(w), "servidor-painel", dono, [](gpointer d) {
    auto* p = static_cast<std::shared_ptr<Estado>*>(d);
    Estado& x = **p;
    x.c.removerOuvinte(x.ouvinte);
    if (x.ocioso) g_source_remove(x.ocioso);
    x.ocioso = 0;
    x.raiz = nullptr;
    x.coluna = nullptr;
    g_object_unref(x.campoPorta);
    g_object_unref(x.campoIps);
    delete p;
  });
  e->reconstruir();
  gtk_widget_show_all(w);
  return w;
}

} // namespace zerezi
