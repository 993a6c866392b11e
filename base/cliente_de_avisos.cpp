#include "base/cliente_de_avisos.hpp"

#include <cstring>
#include <memory>
#include <utility>

#include <gio/gio.h>

namespace base {

namespace {

template <typename Fim>
void chamarServidor(GDBusConnection* c, const std::string& destino, const char* interface, const char* metodo,
                    GVariant* parametros, const char* tipoDaResposta, Fim fim,
                    void (*aoChegar)(Fim& fim, GVariant* resposta, const GError* erro)) {
  struct Pendente {
    Fim fim;
    void (*aoChegar)(Fim&, GVariant*, const GError*);
  };
  auto* p = new Pendente{std::move(fim), aoChegar};
  auto pronto = [](GObject* fonte, GAsyncResult* resultado, gpointer dados) {
    std::unique_ptr<Pendente> p(static_cast<Pendente*>(dados));
    GError* erro = nullptr;
    GVariant* r = g_dbus_connection_call_finish(G_DBUS_CONNECTION(fonte), resultado, &erro);
    if (p->fim) p->aoChegar(p->fim, r, erro);
    if (r) g_variant_unref(r);
    if (erro) g_error_free(erro);
  };
  g_dbus_connection_call(c, destino.c_str(), ClienteDeAvisos::kCaminho, interface, metodo, parametros,
                         tipoDaResposta ? G_VARIANT_TYPE(tipoDaResposta) : nullptr, G_DBUS_CALL_FLAGS_NONE,
                         ClienteDeAvisos::kPrazoMs, nullptr, pronto, p);
}

GVariant* chamarEsperando(GDBusConnection* c, const char* destino, const char* caminho, const char* interface,
                          const char* metodo, GVariant* parametros, const char* tipoDaResposta) {
  GError* erro = nullptr;
  GVariant* r = g_dbus_connection_call_sync(c, destino, caminho, interface, metodo, parametros,
                                            G_VARIANT_TYPE(tipoDaResposta), G_DBUS_CALL_FLAGS_NONE,
                                            ClienteDeAvisos::kPrazoMs, nullptr, &erro);
  if (!r) {
    g_debug("%s on %s: %s", metodo, destino, erro->message);
    g_error_free(erro);
  }
  return r;
}

ClienteDeAvisos::Informacoes informacoesDe(GVariant* v) {
  const gchar *nome = nullptr, *fabricante = nullptr, *versao = nullptr, *especificacao = nullptr;
  g_variant_get(v, "(&s&s&s&s)", &nome, &fabricante, &versao, &especificacao);
  return {nome, fabricante, versao, especificacao};
}

} // namespace

ClienteDeAvisos::ClienteDeAvisos(GDBusConnection* conexao, std::string destino, std::string remetente)
    : conexao_(ObjetoG<GDBusConnection>::referenciar(conexao)), destino_(std::move(destino)),
      remetente_(std::move(remetente)) {}

ClienteDeAvisos::~ClienteDeAvisos() { pararDeOuvir(); }

void ClienteDeAvisos::notificar(const Aviso& aviso, AoNotificar fim) const {
  GVariantBuilder acoes;
  g_variant_builder_init(&acoes, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&acoes, "s", "default");
  g_variant_builder_add(&acoes, "s", "");
  for (const auto& [chave, rotulo] : aviso.acoes) {
    if (chave.empty() || chave == "default") continue;
    g_variant_builder_add(&acoes, "s", chave.c_str());
    g_variant_builder_add(&acoes, "s", rotulo.c_str());
  }
  GVariantBuilder dicas;
  g_variant_builder_init(&dicas, G_VARIANT_TYPE("a{sv}"));
  if (aviso.imagem) g_variant_builder_add(&dicas, "{sv}", "image-path", g_variant_new_string(aviso.imagem->c_str()));
  if (aviso.transitorio) g_variant_builder_add(&dicas, "{sv}", "transient", g_variant_new_boolean(TRUE));
  gchar* corpo = g_markup_escape_text(aviso.corpo.c_str(), -1);
  GVariant* parametros = g_variant_new("(susssasa{sv}i)", aviso.aplicativo.c_str(), aviso.substitui,
                                       aviso.icone.c_str(), aviso.titulo.c_str(), corpo, &acoes, &dicas, -1);
  g_free(corpo);
  chamarServidor<AoNotificar>(conexao(), destino_, kInterface, "Notify", parametros, "(u)", std::move(fim),
                              [](AoNotificar& f, GVariant* r, const GError* erro) {
                                std::optional<std::uint32_t> id;
                                if (r) {
                                  guint32 n = 0;
                                  g_variant_get(r, "(u)", &n);
                                  id = n;
                                }
                                f(id, erro);
                              });
}

void ClienteDeAvisos::chamar(const char* interface, const char* metodo, GVariant* parametros, AoTerminar fim) const {
  chamarServidor<AoTerminar>(conexao(), destino_, interface, metodo, parametros, nullptr, std::move(fim),
                             [](AoTerminar& f, GVariant*, const GError* erro) { f(erro); });
}

void ClienteDeAvisos::fechar(std::uint32_t id, AoTerminar fim) const {
  chamar(kInterface, "CloseNotification", g_variant_new("(u)", id), std::move(fim));
}

void ClienteDeAvisos::informar(AoInformar fim) const {
  chamarServidor<AoInformar>(conexao(), destino_, kInterface, "GetServerInformation", nullptr, "(ssss)",
                             std::move(fim), [](AoInformar& f, GVariant* r, const GError* erro) {
                               if (r) f(informacoesDe(r), nullptr);
                               else f(std::nullopt, erro);
                             });
}

std::optional<ClienteDeAvisos::Informacoes> ClienteDeAvisos::informarAgora() const {
  GVariant* r = chamarAgora(kInterface, "GetServerInformation", nullptr, "(ssss)");
  if (!r) return std::nullopt;
  Informacoes i = informacoesDe(r);
  g_variant_unref(r);
  return i;
}

GVariant* ClienteDeAvisos::chamarAgora(const char* interface, const char* metodo, GVariant* parametros,
                                       const char* tipoDaResposta) const {
  return chamarEsperando(conexao(), destino_.c_str(), kCaminho, interface, metodo, parametros, tipoDaResposta);
}

void ClienteDeAvisos::ouvir(AoTocar aoTocar, AoSumir aoSumir) {
  pararDeOuvir();
  aoTocar_ = std::move(aoTocar);
  aoSumir_ = std::move(aoSumir);
  assinatura_ = g_dbus_connection_signal_subscribe(conexao(), remetente_.empty() ? nullptr : remetente_.c_str(),
                                                   kInterface, nullptr, kCaminho, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                   &ClienteDeAvisos::aoSinal, this, nullptr);
}

void ClienteDeAvisos::pararDeOuvir() {
  if (assinatura_) g_dbus_connection_signal_unsubscribe(conexao(), std::exchange(assinatura_, 0));
}

void ClienteDeAvisos::aoSinal(GDBusConnection*, const char*, const char*, const char*, const char* sinal,
                              GVariant* parametros, void* dados) {
  auto* c = static_cast<ClienteDeAvisos*>(dados);
  if (std::strcmp(sinal, "ActionInvoked") == 0 && g_variant_is_of_type(parametros, G_VARIANT_TYPE("(us)"))) {
    guint32 n = 0;
    const gchar* acao = nullptr;
    g_variant_get(parametros, "(u&s)", &n, &acao);
    if (c->aoTocar_) c->aoTocar_(n, acao);
  } else if (std::strcmp(sinal, "NotificationClosed") == 0 &&
             g_variant_is_of_type(parametros, G_VARIANT_TYPE("(uu)"))) {
    guint32 n = 0, motivo = 0;
    g_variant_get(parametros, "(uu)", &n, &motivo);
    if (c->aoSumir_) c->aoSumir_(n, motivo);
  }
}

std::string ClienteDeAvisos::donoDoServico(GDBusConnection* conexao) {
  GVariant* r = chamarEsperando(conexao, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "GetNameOwner", g_variant_new("(s)", kServico), "(s)");
  if (!r) return {};
  const gchar* nome = nullptr;
  g_variant_get(r, "(&s)", &nome);
  std::string dono = nome;
  g_variant_unref(r);
  return dono;
}

} // namespace base
