#include "host/links_de_fora.hpp"

#include <gio/gio.h>

#include <memory>

#include "host/anexo.hpp"
#include "host/canal_deep_links.hpp"
#include "host/modo_da_janela.hpp"
#include "plataforma/identidade.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace host {
namespace {

constexpr const char* kCaminhoDoReceptor = "/zu/varnoque/varnoque_zu/links";
constexpr const char* kInterfaceDoReceptor = "zu.varnoque.varnoque_zu.Links";
constexpr const char* kChaveDoReceptor = "zerezi-receptor-de-links";
// A main window that does not answer within this is taken for gone.
constexpr int kEsperaDaEntregaMs = 5000;
// A command line holds a few links; more from the bus are not a start's.
constexpr int kLinksPorEntrega = 16;
// The module's own list decides which of them open anything; the host only
// tells links from other arguments. The same hosts as the module's.
constexpr const char* kHostsDoSite[] = {"zerezi.ai", "www.zerezi.ai"};

constexpr const char* kDescricaoDoReceptor = "<node>"
                                             "  <interface name='zu.varnoque.varnoque_zu.Links'>"
                                             "    <method name='Abrir'>"
                                             "      <arg type='as' name='links' direction='in'/>"
                                             "    </method>"
                                             "  </interface>"
                                             "</node>";

bool ehLink(const std::string& arg) {
  g_autoptr(GUri) uri = g_uri_parse(arg.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return false;
  g_autofree gchar* esquema = g_ascii_strdown(g_uri_get_scheme(uri), -1);
  if (g_str_equal(esquema, "zerezi")) return true;
  if (!g_str_equal(esquema, "https") || !g_uri_get_host(uri)) return false;
  g_autofree gchar* host = g_ascii_strdown(g_uri_get_host(uri), -1);
  for (const char* h : kHostsDoSite)
    if (g_str_equal(host, h)) return true;
  return false;
}

GDBusConnection* barramento() {
  // None without a session bus: then every start opens its own window.
  return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
}

struct Receptor {
  GtkWindow* janela = nullptr; // observed; goes with the view
  GtkWidget* vista = nullptr;
  GDBusConnection* conexao = nullptr;
  guint registro = 0;
  guint nome = 0;

  ~Receptor() {
    if (nome) g_bus_unown_name(nome);
    if (registro) g_dbus_connection_unregister_object(conexao, registro);
    if (conexao) g_object_unref(conexao);
  }
};

void aoChamar(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* metodo, GVariant* parametros,
              GDBusMethodInvocation* invocacao, gpointer dado) {
  auto* r = static_cast<Receptor*>(dado);
  if (!g_str_equal(metodo, "Abrir")) {
    g_dbus_method_invocation_return_error(invocacao, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "método desconhecido");
    return;
  }
  const gchar** links = nullptr;
  g_variant_get(parametros, "(^a&s)", &links);
  int n = 0;
  for (const gchar** l = links; l && *l && n < kLinksPorEntrega; ++l)
    if (ehLink(*l)) {
      entregarDeepLink(r->vista, *l);
      ++n;
    }
  g_free(links);
  gtk_window_present(r->janela);
  g_dbus_method_invocation_return_value(invocacao, nullptr);
}

} // namespace

std::vector<std::string> linksDosArgumentos(const std::vector<std::string>& args) {
  std::vector<std::string> r;
  for (const auto& a : args)
    if (ehLink(a)) r.push_back(a);
  return r;
}

bool janelaPrincipal(const std::vector<std::string>& args) {
  const ModoDaJanela modo = modoDaJanela(args);
  if (modo.mascote || modo.mensagens) return false;
  for (const auto& a : args) {
    g_autofree gchar* minusculo = g_ascii_strdown(a.c_str(), -1);
    if (g_str_has_prefix(minusculo, "--zerezi-")) return false;
  }
  return true;
}

std::string nomeDoReceptor() {
  // Two profiles of one person (another settings folder) are two receivers.
  const std::string pasta = plataforma::pastaDeSuporteDoAplicativo();
  g_autofree gchar* resumo = g_compute_checksum_for_string(G_CHECKSUM_SHA256, pasta.c_str(), -1);
  std::string nome = plataforma::kIdDaAplicacao;
  nome += ".links.p";
  nome.append(resumo, 16);
  return nome;
}

bool entregarAJanelaAberta(const std::vector<std::string>& links) {
  if (links.empty()) return false;
  g_autoptr(GDBusConnection) conexao = barramento();
  if (!conexao) return false;
  GVariantBuilder lista;
  g_variant_builder_init(&lista, G_VARIANT_TYPE("as"));
  for (const auto& l : links) g_variant_builder_add(&lista, "s", l.c_str());
  g_autoptr(GVariant) resposta = g_dbus_connection_call_sync(
      conexao, nomeDoReceptor().c_str(), kCaminhoDoReceptor, kInterfaceDoReceptor, "Abrir",
      g_variant_new("(as)", &lista), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kEsperaDaEntregaMs, nullptr, nullptr);
  return resposta != nullptr;
}

void receberLinksDeFora(GtkWindow* janela, GtkWidget* vista) {
  GDBusConnection* conexao = barramento();
  if (!conexao) return;
  static GDBusNodeInfo* descricao = g_dbus_node_info_new_for_xml(kDescricaoDoReceptor, nullptr);
  static const GDBusInterfaceVTable tabela = {aoChamar, nullptr, nullptr, {}};
  auto r = std::make_unique<Receptor>();
  r->janela = janela;
  r->vista = vista;
  r->conexao = conexao;
  r->registro = g_dbus_connection_register_object(conexao, kCaminhoDoReceptor, descricao->interfaces[0], &tabela,
                                                   r.get(), nullptr, nullptr);
  if (!r->registro) return;
  // The first main window of the profile keeps the name; a second one opened
  // by hand takes no links.
  r->nome = g_bus_own_name_on_connection(conexao, nomeDoReceptor().c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                                         nullptr, nullptr, nullptr, nullptr);
  anexar(G_OBJECT(vista), kChaveDoReceptor, std::move(r));
}

} // namespace host
