#include "tests/ia_local/ponte_celular/pc_de_teste.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "sync/primitivas_cripto.hpp"

namespace teste_ponte {

using zerezi::JsonDaPonte;
using zerezi::PonteCripto;
namespace primitivas = zerezi::primitivas;

base::Tarefa<std::optional<std::string>> CofreNaMemoria::ler(std::string nome) {
  auto it = guardado_->find(nome + "@" + parteDaConta());
  if (it == guardado_->end()) co_return std::nullopt;
  co_return it->second;
}
base::Tarefa<void> CofreNaMemoria::gravar(std::string nome, std::string valor) {
  if (valor.empty()) guardado_->erase(nome + "@" + parteDaConta());
  else (*guardado_)[nome + "@" + parteDaConta()] = std::move(valor);
  co_return;
}
base::Tarefa<void> CofreNaMemoria::apagar(std::string nome) {
  guardado_->erase(nome + "@" + parteDaConta());
  co_return;
}

bool ponteCompleta() {
  const auto par = PonteCripto::novoPar();
  return par.publica.size() == 32 && zerezi::PonteProtocolo::lerLinha("{\"t\":1}").has_value();
}

PcDeTeste::PcDeTeste() : par(PonteCripto::novoPar()), segredo(PonteCripto::aleatorio(16)) {
  escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int um = 1;
  ::setsockopt(escuta_, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(escuta_, 8);
  socklen_t n = sizeof a;
  ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &n);
  porta = ntohs(a.sin_port);
  fio_ = std::thread([this] { rodar(); });
}

PcDeTeste::~PcDeTeste() {
  parar_ = true;
  fio_.join();
  ::close(escuta_);
}

std::string PcDeTeste::convite(std::int64_t validoAte) const {
  zerezi::ConviteDaPonte c;
  c.pc = pc;
  c.n = "PC do teste";
  c.k = par.publica;
  c.s = segredo;
  c.e = {endereco()};
  c.x = validoAte ? validoAte : zerezi::ponte::agoraMs() + 600000;
  return c.paraQr();
}

std::string PcDeTeste::nomeDoAparelho() const {
  std::lock_guard l(m_);
  return nomeDoAparelho_;
}
std::vector<std::string> PcDeTeste::opsRecebidas() const {
  std::lock_guard l(m_);
  return ops_;
}
std::vector<std::string> PcDeTeste::idsCancelados() const {
  std::lock_guard l(m_);
  return cancelados_;
}
bool PcDeTeste::esperarCancelamento() {
  std::unique_lock l(m_);
  return cv_.wait_for(l, std::chrono::seconds(10), [this] { return !cancelados_.empty(); });
}

void PcDeTeste::rodar() {
  while (!parar_) {
    pollfd p{escuta_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++conexoes_;
    atender(fd);
    ::close(fd);
  }
}

namespace {

struct Linhas {
  int fd;
  std::string buffer;
  const std::atomic<bool>* parar;

  std::optional<std::string> proxima() {
    for (;;) {
      auto fim = buffer.find('\n');
      if (fim != std::string::npos) {
        std::string l = buffer.substr(0, fim);
        buffer.erase(0, fim + 1);
        return l;
      }
      pollfd p{fd, POLLIN, 0};
      int r = ::poll(&p, 1, 50);
      if (*parar) return std::nullopt;
      if (r <= 0) continue;
      char b[4096];
      auto n = ::read(fd, b, sizeof b);
      if (n <= 0) return std::nullopt;
      buffer.append(b, static_cast<std::size_t>(n));
    }
  }
  void enviar(const JsonDaPonte& o) {
    const std::string l = o.dump() + "\n";
    (void)!::write(fd, l.data(), l.size());
  }
};

std::string campo(const JsonDaPonte& o, const char* k) {
  return o.contains(k) && o[k].is_string() ? o[k].get<std::string>() : std::string();
}

std::string deB64(const std::string& s) {
  std::string r;
  primitivas::deB64(s, r);
  return r;
}

} // namespace

void PcDeTeste::atender(int fd) {
  Linhas linhas{fd, {}, &parar_};
  auto primeira = linhas.proxima();
  if (!primeira) return;
  auto o = JsonDaPonte::parse(*primeira, nullptr, false);
  const std::string t = campo(o, "t");
  if (t == "parear") {
    if (!recusarPareamento.empty()) return linhas.enviar({{"t", "recusa"}, {"motivo", recusarPareamento}});
    const std::string ap = campo(o, "ap");
    const std::string pub = deB64(campo(o, "pub"));
    const std::string chave = PonteCripto::chaveDoPareamento(ap, par.privada, pc, pub, segredo);
    JsonDaPonte aparelho = PonteCripto::abrir(chave, campo(o, "selo"), PonteCripto::aadDoPareamento(pc, ap));
    {
      std::lock_guard l(m_);
      ap_ = ap;
      publicaDoAparelho_ = pub;
      nomeDoAparelho_ = campo(aparelho, "nome");
    }
    JsonDaPonte resposta{{"ok", true}, {"nome", nomeNaResposta}};
    return linhas.enviar(
        {{"t", "pareado"}, {"selo", PonteCripto::selar(chave, resposta, PonteCripto::aadDaResposta(pc, ap))}});
  }
  if (t != "ola") return;
  if (!recusarOla.empty()) return linhas.enviar({{"t", "recusa"}, {"motivo", recusarOla}});
  std::string ap, pub;
  {
    std::lock_guard l(m_);
    ap = ap_;
    pub = publicaDoAparelho_;
  }
  if (campo(o, "ap") != ap) return linhas.enviar({{"t", "recusa"}, {"motivo", "revogado"}});
  const std::string ns = PonteCripto::aleatorio(16);
  zerezi::SessaoCifrada sessao(deB64(campo(o, "nc")), ns, PonteCripto::segredoDoAparelho(ap, par.privada, pc, pub),
                               true);
  linhas.enviar({{"t", "ola"}, {"ns", primitivas::b64(ns)}});
  auto enviarSelado = [&](const JsonDaPonte& m) {
    sessao.selarEEnviar(m, [&](std::string d) { linhas.enviar({{"t", "q"}, {"d", d}}); });
  };
  JsonDaPonte estado{{"op", "estado"}, {"nome", "Estúdio"}, {"motor", "ligado"},
                     {"modelo", modelo}, {"porta", porta},   {"controle", false}};
  enviarSelado(estado);
  while (auto l = linhas.proxima()) {
    auto q = JsonDaPonte::parse(*l, nullptr, false);
    JsonDaPonte m;
    try {
      m = sessao.abrir(campo(q, "d"));
    } catch (const std::exception&) {
      return;
    }
    const std::string op = campo(m, "op");
    {
      std::lock_guard g(m_);
      ops_.push_back(op);
    }
    if (op == "estado") {
      JsonDaPonte e = estado;
      e["enderecos"] = JsonDaPonte::array({endereco(), "192.168.7.20:47815"});
      enviarSelado(e);
    } else if (op == "chat") {
      const std::string id = campo(m, "id");
      if (erroNoChat) {
        enviarSelado({{"op", "erro"}, {"id", id}, {"st", erroNoChat->second}, {"tipo", erroNoChat->first}});
        continue;
      }
      for (int i = 0; i < pedacos; ++i)
        enviarSelado({{"op", "sse"}, {"id", id}, {"x", "data: {\"i\":" + std::to_string(i) + "}\n\n"}});
      if (cairAposPedacos) return;
      if (!segurarChat) enviarSelado({{"op", "fim"}, {"id", id}});
    } else if (op == "cancelar") {
      std::lock_guard g(m_);
      cancelados_.push_back(campo(m, "id"));
      cv_.notify_all();
    }
  }
}

} // namespace teste_ponte
