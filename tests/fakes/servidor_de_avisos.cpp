#include "tests/fakes/servidor_de_avisos.hpp"

#include <gio/gio.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace fakes {

namespace {

constexpr const char* kCaminho = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

std::string xmlDoServidor(const std::string& assinaturaDoHistorico) {
  std::string xml =
      "<node>"
      " <interface name='org.freedesktop.Notifications'>"
      "  <method name='Notify'>"
      "   <arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
      "   <arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
      "   <arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
      "   <arg type='u' direction='out'/>"
      "  </method>"
      "  <method name='CloseNotification'><arg type='u' direction='in'/></method>"
      "  <method name='GetServerInformation'>"
      "   <arg type='s' direction='out'/><arg type='s' direction='out'/>"
      "   <arg type='s' direction='out'/><arg type='s' direction='out'/>"
      "  </method>"
      "  <signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
      "  <signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
      " </interface>";
  if (!assinaturaDoHistorico.empty())
    xml += " <interface name='org.dunstproject.cmd0'>"
           "  <method name='NotificationRemoveFromHistory'><arg name='id' type='" +
           assinaturaDoHistorico + "' direction='in'/></method>"
           " </interface>";
  return xml + "</node>";
}

} // namespace

struct ServidorDeAvisos::Interno {
  Opcoes opcoes;
  GMainContext* contexto = nullptr;
  GMainLoop* laco = nullptr;
  GDBusConnection* conexao = nullptr;
  GDBusNodeInfo* descricao = nullptr;
  std::vector<guint> registros;
  std::thread fio;

  mutable std::mutex mutex;
  std::condition_variable pronto;
  bool iniciado = false;
  std::string erroAoIniciar;
  std::string nomeUnico;
  bool desconectado = false;

  std::map<std::string, int> falhas;
  std::map<std::string, int> retencoes;
  struct Retida {
    GDBusMethodInvocation* invocacao;
    GVariant* resposta;  // floating, or nullptr for an empty reply
  };
  std::deque<Retida> retidas;

  std::vector<std::string> chamadas;
  std::vector<Aviso> avisos;
  std::vector<std::uint32_t> fechamentos;
  std::vector<std::uint32_t> remocoes;
  std::set<std::uint32_t> abertas;
  std::uint32_t proximoId = 1;

  static bool consumir(std::map<std::string, int>& contagens, const std::string& metodo) {
    auto it = contagens.find(metodo);
    if (it == contagens.end() || it->second <= 0) return false;
    --it->second;
    return true;
  }

  void emitirFechada(std::uint32_t id, std::uint32_t motivo) {
    g_dbus_connection_emit_signal(conexao, nullptr, kCaminho, kInterface, "NotificationClosed",
                                  g_variant_new("(uu)", id, motivo), nullptr);
  }

  void tratar(const gchar* metodo, GVariant* parametros, GDBusMethodInvocation* invocacao) {
    std::unique_lock trava(mutex);
    chamadas.push_back(metodo);
    bool falha = consumir(falhas, metodo);
    GVariant* resposta = nullptr;
    std::uint32_t fechada = 0;
    if (std::string(metodo) == "Notify") {
      Aviso a;
      const gchar *app, *icone, *resumo, *corpo;
      GVariantIter *acoes, *dicas;
      g_variant_get(parametros, "(&su&s&s&sasa{sv}i)", &app, &a.substitui, &icone, &resumo, &corpo, &acoes,
                    &dicas, &a.expira);
      a.aplicativo = app;
      a.icone = icone;
      a.resumo = resumo;
      a.corpo = corpo;
      const gchar* acao;
      while (g_variant_iter_next(acoes, "&s", &acao)) a.acoes.push_back(acao);
      const gchar* chave;
      GVariant* valor;
      while (g_variant_iter_next(dicas, "{&sv}", &chave, &valor)) {
        gchar* texto = g_variant_print(valor, FALSE);
        a.dicas[chave] = texto;
        g_free(texto);
        g_variant_unref(valor);
      }
      g_variant_iter_free(acoes);
      g_variant_iter_free(dicas);
      if (!falha) {
        a.id = a.substitui ? a.substitui : proximoId++;
        abertas.insert(a.id);
        resposta = g_variant_new("(u)", a.id);
      }
      avisos.push_back(std::move(a));
    } else if (std::string(metodo) == "CloseNotification") {
      std::uint32_t id = 0;
      g_variant_get(parametros, "(u)", &id);
      fechamentos.push_back(id);
      if (!falha && abertas.erase(id)) fechada = id;
    } else if (std::string(metodo) == "GetServerInformation") {
      resposta = g_variant_new("(ssss)", opcoes.nome.c_str(), "zerezi-testes", opcoes.versao.c_str(), "1.2");
    } else if (std::string(metodo) == "NotificationRemoveFromHistory") {
      if (g_variant_is_of_type(parametros, G_VARIANT_TYPE("(u)"))) {
        std::uint32_t id = 0;
        g_variant_get(parametros, "(u)", &id);
        remocoes.push_back(id);
      }
    }

    if (falha) {
      if (resposta) g_variant_unref(g_variant_ref_sink(resposta));
      trava.unlock();
      g_dbus_method_invocation_return_dbus_error(invocacao, "org.freedesktop.DBus.Error.Failed",
                                                 "made to fail by the test");
      return;
    }
    bool reter = consumir(retencoes, metodo);
    if (reter) retidas.push_back({invocacao, resposta ? g_variant_ref_sink(resposta) : nullptr});
    trava.unlock();
    // A real server tells its clients when a call closed a notification.
    if (fechada) emitirFechada(fechada, 3);
    if (!reter) g_dbus_method_invocation_return_value(invocacao, resposta);
  }

  static void aoChamar(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* metodo,
                       GVariant* parametros, GDBusMethodInvocation* invocacao, gpointer dados) {
    static_cast<Interno*>(dados)->tratar(metodo, parametros, invocacao);
  }

  void iniciar(const std::string& endereco) {
    g_main_context_push_thread_default(contexto);
    GError* erro = nullptr;
    std::string falha;
    conexao = g_dbus_connection_new_for_address_sync(
        endereco.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &erro);
    if (conexao)
      g_signal_connect(conexao, "closed", G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer dados) {
                         auto* i = static_cast<Interno*>(dados);
                         std::lock_guard trava(i->mutex);
                         i->desconectado = true;
                       }),
                       this);
    if (conexao) descricao = g_dbus_node_info_new_for_xml(xmlDoServidor(opcoes.assinaturaDoHistorico).c_str(), &erro);
    if (descricao) {
      static const GDBusInterfaceVTable vtable = {aoChamar, nullptr, nullptr, {}};
      for (GDBusInterfaceInfo** i = descricao->interfaces; *i && !erro; ++i) {
        guint id = g_dbus_connection_register_object(conexao, kCaminho, *i, &vtable, this, nullptr, &erro);
        if (id) registros.push_back(id);
      }
    }
    if (!erro) {
      // DO_NOT_QUEUE: the name is ours at once or the start fails.
      GVariant* r = g_dbus_connection_call_sync(conexao, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.freedesktop.Notifications", 4u),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &erro);
      if (r) {
        guint32 resultado = 0;
        g_variant_get(r, "(u)", &resultado);
        g_variant_unref(r);
        if (resultado != 1) falha = "org.freedesktop.Notifications is owned by someone else";
      }
    }
    if (erro) {
      falha = erro->message;
      g_error_free(erro);
    }
    {
      std::lock_guard trava(mutex);
      iniciado = true;
      erroAoIniciar = falha;
      if (conexao) nomeUnico = g_dbus_connection_get_unique_name(conexao);
    }
    pronto.notify_all();
    if (falha.empty()) g_main_loop_run(laco);
    encerrar();
    g_main_context_pop_thread_default(contexto);
  }

  void encerrar() {
    std::deque<Retida> pendentes;
    {
      std::lock_guard trava(mutex);
      pendentes.swap(retidas);
    }
    for (auto& r : pendentes) {
      if (r.resposta) g_variant_unref(r.resposta);
      g_dbus_method_invocation_return_dbus_error(r.invocacao, "org.freedesktop.DBus.Error.Failed",
                                                 "the server is going away");
    }
    if (conexao) {
      for (guint id : registros) g_dbus_connection_unregister_object(conexao, id);
      g_dbus_connection_close_sync(conexao, nullptr, nullptr);
    }
    // Lets the unregistrations and the closing finish their work in this context.
    while (g_main_context_iteration(contexto, FALSE)) {
    }
  }
};

ServidorDeAvisos::ServidorDeAvisos(const std::string& endereco, Opcoes opcoes) : i_(std::make_unique<Interno>()) {
  i_->opcoes = std::move(opcoes);
  i_->contexto = g_main_context_new();
  i_->laco = g_main_loop_new(i_->contexto, FALSE);
  i_->fio = std::thread([this, endereco] { i_->iniciar(endereco); });
  std::unique_lock trava(i_->mutex);
  i_->pronto.wait(trava, [this] { return i_->iniciado; });
  if (!i_->erroAoIniciar.empty()) {
    std::string erro = "fake notification server: " + i_->erroAoIniciar;
    trava.unlock();
    i_->fio.join();
    throw std::runtime_error(erro);
  }
}

ServidorDeAvisos::~ServidorDeAvisos() {
  if (i_->fio.joinable()) {
    g_main_context_invoke(
        i_->contexto,
        [](gpointer laco) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(laco));
          return G_SOURCE_REMOVE;
        },
        i_->laco);
    i_->fio.join();
  }
  if (i_->conexao) g_object_unref(i_->conexao);
  if (i_->descricao) g_dbus_node_info_unref(i_->descricao);
  g_main_loop_unref(i_->laco);
  g_main_context_unref(i_->contexto);
}

std::string ServidorDeAvisos::nomeUnico() const {
  std::lock_guard trava(i_->mutex);
  return i_->nomeUnico;
}

bool ServidorDeAvisos::desconectado() const {
  std::lock_guard trava(i_->mutex);
  return i_->desconectado;
}

void ServidorDeAvisos::falhar(const std::string& metodo, int vezes) {
  std::lock_guard trava(i_->mutex);
  i_->falhas[metodo] += vezes;
}

void ServidorDeAvisos::reter(const std::string& metodo, int vezes) {
  std::lock_guard trava(i_->mutex);
  i_->retencoes[metodo] += vezes;
}

void ServidorDeAvisos::liberar() {
  std::deque<Interno::Retida> pendentes;
  {
    std::lock_guard trava(i_->mutex);
    pendentes.swap(i_->retidas);
  }
  // Answering is thread-safe; the connection sends it in this order.
  for (auto& r : pendentes) {
    g_dbus_method_invocation_return_value(r.invocacao, r.resposta);
    if (r.resposta) g_variant_unref(r.resposta);
  }
}

std::size_t ServidorDeAvisos::retidas() const {
  std::lock_guard trava(i_->mutex);
  return i_->retidas.size();
}

void ServidorDeAvisos::emitirAcao(std::uint32_t id, const std::string& acao) {
  g_dbus_connection_emit_signal(i_->conexao, nullptr, kCaminho, kInterface, "ActionInvoked",
                                g_variant_new("(us)", id, acao.c_str()), nullptr);
}

void ServidorDeAvisos::emitirFechada(std::uint32_t id, std::uint32_t motivo) {
  {
    std::lock_guard trava(i_->mutex);
    i_->abertas.erase(id);
  }
  i_->emitirFechada(id, motivo);
}

std::vector<std::string> ServidorDeAvisos::chamadas() const {
  std::lock_guard trava(i_->mutex);
  return i_->chamadas;
}

std::vector<ServidorDeAvisos::Aviso> ServidorDeAvisos::avisos() const {
  std::lock_guard trava(i_->mutex);
  return i_->avisos;
}

std::vector<std::uint32_t> ServidorDeAvisos::fechamentos() const {
  std::lock_guard trava(i_->mutex);
  return i_->fechamentos;
}

std::vector<std::uint32_t> ServidorDeAvisos::remocoesDoHistorico() const {
  std::lock_guard trava(i_->mutex);
  return i_->remocoes;
}

std::set<std::uint32_t> ServidorDeAvisos::abertas() const {
  std::lock_guard trava(i_->mutex);
  return i_->abertas;
}

} // namespace fakes
