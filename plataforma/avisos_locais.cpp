// Local desktop notices through org.freedesktop.Notifications. A click on
// one of ours goes back to the application side as "tocou" {id, acao}.
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "motor/canal.hpp"
#include "motor/vista.hpp"
#include "plataforma/apoio_dos_plugins.hpp"
#include "plataforma/plugins.hpp"

namespace plataforma {

namespace {

namespace apoio = plataforma::apoio;

constexpr const char* kServico = "org.freedesktop.Notifications";
constexpr const char* kCaminho = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr int kPrazoMs = 1500;

struct Avisos {
  std::unique_ptr<motor::CanalDeMetodo> canal;
  GDBusConnection* conexao = nullptr;
  guint assinaturas[2] = {};
  std::string nomeDoAplicativo;
  // The application's id of each notice → the server's id of its latest copy.
  std::map<std::int64_t, guint32> doServidor;
  std::map<guint32, std::int64_t> nossos;

  ~Avisos() { soltar(); }

  void soltar() {
    if (!conexao) return;
    for (guint& a : assinaturas) {
      if (a) g_dbus_connection_signal_unsubscribe(conexao, a);
      a = 0;
    }
    g_clear_object(&conexao);
  }
};

using Ref = std::shared_ptr<Avisos>;

// The view keeps one reference; each D-Bus call in flight keeps another.
struct Posse {
  Ref avisos;
};

struct Pedido {
  Ref avisos;
  motor::RespostaPendente resposta;
  std::int64_t id = 0;
};

void aoSinal(GDBusConnection*, const char*, const char*, const char*, const char* sinal, GVariant* params,
             gpointer d) {
  auto* a = static_cast<Avisos*>(d);
  if (g_strcmp0(sinal, "ActionInvoked") == 0 && g_variant_is_of_type(params, G_VARIANT_TYPE("(us)"))) {
    guint32 n;
    const char* acao;
    g_variant_get(params, "(u&s)", &n, &acao);
    auto it = a->nossos.find(n);
    if (it == a->nossos.end()) return;
    a->canal->invocar("tocou", motor::Mapa{{"id", it->second}, {"acao", std::string(acao)}});
  } else if (g_strcmp0(sinal, "NotificationClosed") == 0 && g_variant_is_of_type(params, G_VARIANT_TYPE("(uu)"))) {
    guint32 n, motivo;
    g_variant_get(params, "(uu)", &n, &motivo);
    auto it = a->nossos.find(n);
    if (it == a->nossos.end()) return;
    if (auto s = a->doServidor.find(it->second); s != a->doServidor.end() && s->second == n) a->doServidor.erase(s);
    a->nossos.erase(it);
  }
}

void aoInformar(GObject* fonte, GAsyncResult* res, gpointer d) {
  std::unique_ptr<Pedido> p(static_cast<Pedido*>(d));
  GError* erro = nullptr;
  GVariant* v = g_dbus_connection_call_finish(G_DBUS_CONNECTION(fonte), res, &erro);
  if (!v) {
    p->resposta.erro("servidor_indisponivel", erro ? erro->message : "no notification server");
    g_clear_error(&erro);
    return;
  }
  const char *nome, *fabricante, *versao, *especificacao;
  g_variant_get(v, "(&s&s&s&s)", &nome, &fabricante, &versao, &especificacao);
  p->resposta.sucesso(motor::Mapa{{"servidor", std::string(nome)}});
  g_variant_unref(v);
}

void aoConectar(GObject*, GAsyncResult* res, gpointer d) {
  std::unique_ptr<Pedido> p(static_cast<Pedido*>(d));
  GError* erro = nullptr;
  GDBusConnection* c = g_bus_get_finish(res, &erro);
  if (!c) {
    p->resposta.erro("sem_barramento", erro ? erro->message : "no session bus");
    g_clear_error(&erro);
    return;
  }
  Avisos* a = p->avisos.get();
  a->soltar();
  a->conexao = c;
  a->assinaturas[0] = g_dbus_connection_signal_subscribe(c, nullptr, kInterface, "ActionInvoked", kCaminho, nullptr,
                                                         G_DBUS_SIGNAL_FLAGS_NONE, aoSinal, a, nullptr);
  a->assinaturas[1] = g_dbus_connection_signal_subscribe(c, nullptr, kInterface, "NotificationClosed", kCaminho,
                                                         nullptr, G_DBUS_SIGNAL_FLAGS_NONE, aoSinal, a, nullptr);
  GDBusConnection* conexao = a->conexao;
  g_dbus_connection_call(conexao, kServico, kCaminho, kInterface, "GetServerInformation", nullptr,
                         G_VARIANT_TYPE("(ssss)"), G_DBUS_CALL_FLAGS_NONE, kPrazoMs, nullptr, aoInformar, p.release());
}

void aoNotificar(GObject* fonte, GAsyncResult* res, gpointer d) {
  std::unique_ptr<Pedido> p(static_cast<Pedido*>(d));
  GError* erro = nullptr;
  GVariant* v = g_dbus_connection_call_finish(G_DBUS_CONNECTION(fonte), res, &erro);
  if (!v) {
    p->resposta.erro("aviso_falhou", erro ? erro->message : "Notify failed");
    g_clear_error(&erro);
    return;
  }
  guint32 n = 0;
  g_variant_get(v, "(u)", &n);
  g_variant_unref(v);
  Avisos* a = p->avisos.get();
  a->doServidor[p->id] = n;
  a->nossos[n] = p->id;
  p->resposta.sucesso(static_cast<std::int64_t>(n));
}

void aoFechar(GObject* fonte, GAsyncResult* res, gpointer d) {
  std::unique_ptr<Pedido> p(static_cast<Pedido*>(d));
  GError* erro = nullptr;
  GVariant* v = g_dbus_connection_call_finish(G_DBUS_CONNECTION(fonte), res, &erro);
  if (v) g_variant_unref(v);
  g_clear_error(&erro);
  // Already gone from the server is as good as closed.
  p->resposta.sucesso();
}

void tratar(const Ref& avisos, motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
  Avisos* a = avisos.get();
  if (c.metodo == "iniciar") {
    a->nomeDoAplicativo = apoio::texto(c.argumento, "nomeDoAplicativo").value_or("");
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, aoConectar, new Pedido{avisos, std::move(r)});
    return;
  }
  if (c.metodo != "avisar" && c.metodo != "fechar") {
    r.naoImplementado();
    return;
  }
  if (!a->conexao) {
    r.erro("nao_iniciado", "call iniciar first");
    return;
  }
  std::int64_t id = apoio::inteiro(c.argumento, "id").value_or(0);
  guint32 anterior = 0;
  if (auto it = a->doServidor.find(id); it != a->doServidor.end()) anterior = it->second;
  if (c.metodo == "fechar") {
    if (!anterior) {
      r.sucesso();
      return;
    }
    g_dbus_connection_call(a->conexao, kServico, kCaminho, kInterface, "CloseNotification",
                           g_variant_new("(u)", anterior), nullptr, G_DBUS_CALL_FLAGS_NONE, kPrazoMs, nullptr,
                           aoFechar, new Pedido{avisos, std::move(r), id});
    return;
  }
  std::string titulo = apoio::texto(c.argumento, "titulo").value_or("");
  std::string corpo = apoio::texto(c.argumento, "corpo").value_or("");
  std::string icone = apoio::texto(c.argumento, "icone").value_or("");
  gchar* corpoEscapado = g_markup_escape_text(corpo.c_str(), -1);
  GVariantBuilder acoes;
  g_variant_builder_init(&acoes, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&acoes, "s", "default");
  g_variant_builder_add(&acoes, "s", "");
  GVariantBuilder dicas;
  g_variant_builder_init(&dicas, G_VARIANT_TYPE("a{sv}"));
  // The replaced copy keeps the server's id, so the click still finds us.
  GVariant* args = g_variant_new("(susssasa{sv}i)", a->nomeDoAplicativo.c_str(), anterior, icone.c_str(),
                                 titulo.c_str(), corpoEscapado, &acoes, &dicas, -1);
  g_free(corpoEscapado);
  g_dbus_connection_call(a->conexao, kServico, kCaminho, kInterface, "Notify", args, G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, kPrazoMs, nullptr, aoNotificar, new Pedido{avisos, std::move(r), id});
}

} // namespace

void registrarAvisosLocais(const motor::Registrador& registrador) {
  auto avisos = std::make_shared<Avisos>();
  avisos->canal = std::make_unique<motor::CanalDeMetodo>(registrador.mensageiro(), canalDoPlugin(registrador.nome()));
  std::weak_ptr<Avisos> fraco = avisos;
  avisos->canal->definirTratador([fraco](motor::ChamadaDeMetodo c, motor::RespostaPendente r) {
    if (auto a = fraco.lock()) tratar(a, std::move(c), std::move(r));
  });
  apoio::anexarAVista(registrador.vista(), "zerezi-plugin-" + registrador.nome(),
                      std::make_unique<Posse>(Posse{std::move(avisos)}));
}

} // namespace plataforma
