#include "core/oficial/turno/ponte_remota_runtime.hpp"

#include <deque>
#include <map>
#include <stdexcept>
#include <utility>

#include <gio/gio.h>

#include "core/terminal/terminal.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

// One forwarded connection joined to a loopback socket of the bridge.
struct LigacaoRemota {
  std::unique_ptr<CanalDeShell> canal;
  GSocketConnection* conexao = nullptr;
  GCancellable* cancelar = g_cancellable_new();
  // Bytes from the server waiting for the socket, the first being written.
  std::deque<std::string> paraOSoquete;
  bool escrevendo = false;
  bool terminada = false;

  ~LigacaoRemota() {
    g_cancellable_cancel(cancelar);
    if (conexao) {
      g_io_stream_close(G_IO_STREAM(conexao), nullptr, nullptr);
      g_object_unref(conexao);
    }
    g_object_unref(cancelar);
  }
};

using LigacaoRemotaPtr = std::shared_ptr<LigacaoRemota>;

} // namespace

struct PonteRemotaRuntime::Estado : std::enable_shared_from_this<PonteRemotaRuntime::Estado> {
  std::unique_ptr<EncaminhamentoRemoto> encaminhamento;
  int portaLocal = 0;
  int portaRemota = 0;
  bool fechada = false;
  std::map<LigacaoRemota*, LigacaoRemotaPtr> ligacoes;

  void chegou(std::unique_ptr<CanalDeShell> canal);
  void ligar(const LigacaoRemotaPtr& l);
  void escreverNoSoquete(const LigacaoRemotaPtr& l);
  void lerDoSoquete(const LigacaoRemotaPtr& l);
  void terminar(LigacaoRemota* l);
};

namespace {

struct ChamadaDaLigacao {
  std::weak_ptr<PonteRemotaRuntime::Estado> estado;
  LigacaoRemotaPtr ligacao;
};

} // namespace

void PonteRemotaRuntime::Estado::chegou(std::unique_ptr<CanalDeShell> canal) {
  // Past the limit, or after closing, the connection goes unanswered.
  if (fechada || ligacoes.size() >= kMaximoDeLigacoes) {
    canal->aoReceber = nullptr;
    canal->aoTerminar = nullptr;
    canal->encerrar();
    return;
  }
  auto l = std::make_shared<LigacaoRemota>();
  l->canal = std::move(canal);
  std::weak_ptr<Estado> fraco = weak_from_this();
  LigacaoRemota* chave = l.get();
  l->canal->aoReceber = [fraco, chave](std::string_view bytes, bool doErro) {
    auto e = fraco.lock();
    if (!e || doErro) return;
    auto it = e->ligacoes.find(chave);
    if (it == e->ligacoes.end()) return;
    it->second->paraOSoquete.emplace_back(bytes);
    e->escreverNoSoquete(it->second);
  };
  l->canal->aoTerminar = [fraco, chave] {
    if (auto e = fraco.lock()) e->terminar(chave);
  };
  ligacoes.emplace(chave, l);
  ligar(l);
}

void PonteRemotaRuntime::Estado::ligar(const LigacaoRemotaPtr& l) {
  GSocketClient* cliente = g_socket_client_new();
  g_socket_client_set_timeout(cliente, 5);
  GInetAddress* ip = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* endereco = g_inet_socket_address_new(ip, static_cast<guint16>(portaLocal));
  g_object_unref(ip);
  g_socket_client_connect_async(
      cliente, G_SOCKET_CONNECTABLE(endereco), l->cancelar,
      [](GObject* origem, GAsyncResult* r, gpointer dado) {
        std::unique_ptr<ChamadaDaLigacao> c(static_cast<ChamadaDaLigacao*>(dado));
        GSocketConnection* conexao = g_socket_client_connect_finish(G_SOCKET_CLIENT(origem), r, nullptr);
        auto e = c->estado.lock();
        // Closed meanwhile: the socket goes as soon as it came.
        if (!e || e->fechada || c->ligacao->terminada) {
          if (conexao) {
            g_io_stream_close(G_IO_STREAM(conexao), nullptr, nullptr);
            g_object_unref(conexao);
          }
          return;
        }
        if (!conexao) {
          e->terminar(c->ligacao.get());
          return;
        }
        c->ligacao->conexao = conexao;
        e->escreverNoSoquete(c->ligacao);
        e->lerDoSoquete(c->ligacao);
      },
      new ChamadaDaLigacao{weak_from_this(), l});
  g_object_unref(endereco);
  g_object_unref(cliente);
}

void PonteRemotaRuntime::Estado::escreverNoSoquete(const LigacaoRemotaPtr& l) {
  if (!l->conexao || l->escrevendo || l->terminada || l->paraOSoquete.empty()) return;
  l->escrevendo = true;
  const std::string& bytes = l->paraOSoquete.front();
  g_output_stream_write_all_async(
      g_io_stream_get_output_stream(G_IO_STREAM(l->conexao)), bytes.data(), bytes.size(), G_PRIORITY_DEFAULT,
      l->cancelar,
      [](GObject* origem, GAsyncResult* r, gpointer dado) {
        std::unique_ptr<ChamadaDaLigacao> c(static_cast<ChamadaDaLigacao*>(dado));
        const bool ok = g_output_stream_write_all_finish(G_OUTPUT_STREAM(origem), r, nullptr, nullptr);
        auto e = c->estado.lock();
        if (!e || c->ligacao->terminada) return;
        c->ligacao->escrevendo = false;
        if (!ok) {
          e->terminar(c->ligacao.get());
          return;
        }
        c->ligacao->paraOSoquete.pop_front();
        e->escreverNoSoquete(c->ligacao);
      },
      new ChamadaDaLigacao{weak_from_this(), l});
}

void PonteRemotaRuntime::Estado::lerDoSoquete(const LigacaoRemotaPtr& l) {
  if (!l->conexao || l->terminada) return;
  g_input_stream_read_bytes_async(
      g_io_stream_get_input_stream(G_IO_STREAM(l->conexao)), 32768, G_PRIORITY_DEFAULT, l->cancelar,
      [](GObject* origem, GAsyncResult* r, gpointer dado) {
        std::unique_ptr<ChamadaDaLigacao> c(static_cast<ChamadaDaLigacao*>(dado));
        GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(origem), r, nullptr);
        auto e = c->estado.lock();
        if (!e || c->ligacao->terminada) {
          if (bytes) g_bytes_unref(bytes);
          return;
        }
        gsize n = 0;
        const auto* p = bytes ? static_cast<const char*>(g_bytes_get_data(bytes, &n)) : nullptr;
        if (!bytes || n == 0) {
          if (bytes) g_bytes_unref(bytes);
          e->terminar(c->ligacao.get());
          return;
        }
        c->ligacao->canal->escrever(std::string_view(p, n));
        g_bytes_unref(bytes);
        e->lerDoSoquete(c->ligacao);
      },
      new ChamadaDaLigacao{weak_from_this(), l});
}

void PonteRemotaRuntime::Estado::terminar(LigacaoRemota* chave) {
  auto it = ligacoes.find(chave);
  if (it == ligacoes.end()) return;
  LigacaoRemotaPtr l = std::move(it->second);
  ligacoes.erase(it);
  l->terminada = true;
  g_cancellable_cancel(l->cancelar);
  // The channel may be the one telling its end: it is freed off this call.
  l->canal->aoReceber = nullptr;
  l->canal->aoTerminar = nullptr;
  l->canal->encerrar();
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, new LigacaoRemotaPtr(std::move(l)),
      [](gpointer dado) { delete static_cast<LigacaoRemotaPtr*>(dado); });
}

PonteRemotaRuntime::PonteRemotaRuntime(std::shared_ptr<Estado> e) : e_(std::move(e)) {}

PonteRemotaRuntime::~PonteRemotaRuntime() { fechar(); }

base::Tarefa<std::unique_ptr<PonteRemotaRuntime>> PonteRemotaRuntime::abrir(ClienteSsh& cliente, int portaLocal) {
  auto e = std::make_shared<Estado>();
  e->portaLocal = portaLocal;
  try {
    auto pedir = cliente.encaminharDoServidor();
    e->encaminhamento = co_await std::move(pedir);
  } catch (const std::exception&) {
    throw std::runtime_error(t("O servidor recusou a ponte privada de aprovação."));
  }
  e->portaRemota = e->encaminhamento->porta();
  std::weak_ptr<Estado> fraco = e;
  e->encaminhamento->aoChegar = [fraco](std::unique_ptr<CanalDeShell> canal) {
    if (auto x = fraco.lock()) x->chegou(std::move(canal));
    else canal->encerrar();
  };
  co_return std::unique_ptr<PonteRemotaRuntime>(new PonteRemotaRuntime(std::move(e)));
}

int PonteRemotaRuntime::portaRemota() const { return e_->portaRemota; }

std::size_t PonteRemotaRuntime::ligacoes() const { return e_->ligacoes.size(); }

std::string PonteRemotaRuntime::urlDe(const std::string& urlLocal) const {
  const std::string de = "127.0.0.1:" + std::to_string(e_->portaLocal);
  std::string r = urlLocal;
  if (auto i = r.find(de); i != std::string::npos) r.replace(i, de.size(), "127.0.0.1:" + std::to_string(e_->portaRemota));
  return r;
}

void PonteRemotaRuntime::fechar() {
  if (!e_ || e_->fechada) return;
  e_->fechada = true;
  std::vector<LigacaoRemota*> todas;
  for (auto& [chave, l] : e_->ligacoes) todas.push_back(chave);
  for (auto* chave : todas) e_->terminar(chave);
  if (e_->encaminhamento) {
    e_->encaminhamento->aoChegar = nullptr;
    e_->encaminhamento->fechar();
  }
}

int portaDoEndereco(const std::string& url) {
  const std::string de = "127.0.0.1:";
  const auto i = url.find(de);
  if (i == std::string::npos) return 0;
  int porta = 0;
  for (std::size_t k = i + de.size(); k < url.size() && url[k] >= '0' && url[k] <= '9'; ++k)
    porta = porta * 10 + (url[k] - '0');
  return porta;
}

} // namespace zerezi
