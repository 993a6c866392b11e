#pragma once
// A raw HTTP client for the tests of the servers' guard: bytes exactly as
// written, on a thread of its own while the main loop serves.
#include <netinet/in.h>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tests/comum/laco.hpp"

namespace teste {

// This process's resident memory, in KiB.
inline long rssKb() {
  std::ifstream in("/proc/self/status");
  std::string linha;
  while (std::getline(in, linha))
    if (linha.starts_with("VmRSS:")) return std::atol(linha.c_str() + 6);
  return 0;
}

class ClienteCru {
public:
  explicit ClienteCru(int porta) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    // A server that neither reads nor closes ends a send here, not in a hang.
    timeval espera{5, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &espera, sizeof espera);
  }
  ~ClienteCru() { fechar(); }
  ClienteCru(const ClienteCru&) = delete;
  ClienteCru& operator=(const ClienteCru&) = delete;

  bool conectado() const { return fd_ >= 0; }
  void fechar() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

  bool enviar(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  bool legivel(std::chrono::milliseconds limite) {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(limite.count())) > 0;
  }

  // The next whole answer (its head and a Content-Length body), or nothing
  // when none came within `limite`.
  std::optional<std::string> resposta(std::chrono::milliseconds limite = std::chrono::seconds(5)) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
      if (auto r = inteira()) return r;
      const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
      if (resta.count() <= 0 || !legivel(resta)) return std::nullopt;
      char buf[16384];
      const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return inteira();
      lido_.append(buf, static_cast<std::size_t>(n));
    }
  }

  // Whether the server ended the connection within `limite`; what it still
  // sent is dropped.
  bool fechouEm(std::chrono::milliseconds limite) {
    const auto fim = std::chrono::steady_clock::now() + limite;
    for (;;) {
      const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now());
      if (resta.count() <= 0 || !legivel(resta)) return false;
      char buf[16384];
      if (::recv(fd_, buf, sizeof buf, 0) <= 0) return true;
    }
  }

private:
  std::optional<std::string> inteira() {
    const auto fimDaCabeca = lido_.find("\r\n\r\n");
    if (fimDaCabeca == std::string::npos) return std::nullopt;
    std::size_t corpo = 0;
    std::string cabeca = lido_.substr(0, fimDaCabeca);
    std::transform(cabeca.begin(), cabeca.end(), cabeca.begin(), [](unsigned char c) { return std::tolower(c); });
    if (const auto p = cabeca.find("\r\ncontent-length:"); p != std::string::npos)
      corpo = std::strtoull(cabeca.c_str() + p + 17, nullptr, 10);
    if (lido_.size() < fimDaCabeca + 4 + corpo) return std::nullopt;
    std::string r = lido_.substr(0, fimDaCabeca + 4 + corpo);
    lido_.erase(0, r.size());
    return r;
  }

  int fd_ = -1;
  std::string lido_;
};

inline int statusDe(const std::optional<std::string>& resposta) {
  if (!resposta || !resposta->starts_with("HTTP/1.")) return 0;
  return std::atoi(resposta->c_str() + 9);
}

// Runs `cliente` on a thread while the main loop turns for the servers.
inline void comLaco(const std::function<void()>& cliente,
                    std::chrono::milliseconds limite = std::chrono::seconds(60)) {
  std::atomic<bool> pronto = false;
  std::thread t([&] {
    cliente();
    pronto = true;
  });
  esperarAte([&] { return pronto.load(); }, limite);
  t.join();
}

// A large body declared in the head and then sent, as far as the server lets it.
struct EnvioGrande {
  bool respondeuAntesDoCorpo = false;
  int status = 0;
  std::string resposta;
  std::size_t enviados = 0;
  long crescimentoKb = 0; // the most this process grew while sending
};

inline EnvioGrande enviarCorpoGrande(int porta, const std::string& cabeca, std::size_t total) {
  EnvioGrande r;
  const long antes = rssKb();
  long maior = antes;
  ClienteCru c(porta);
  if (!c.enviar(cabeca)) return r;
  r.respondeuAntesDoCorpo = c.legivel(std::chrono::seconds(5));
  if (auto resposta = c.resposta(std::chrono::seconds(2))) {
    r.resposta = *resposta;
    r.status = statusDe(resposta);
  }
  const std::string pedaco(1 << 20, 'x');
  while (r.enviados < total && c.enviar(pedaco)) {
    r.enviados += pedaco.size();
    maior = std::max(maior, rssKb());
  }
  maior = std::max(maior, rssKb());
  r.crescimentoKb = maior - antes;
  return r;
}

} // namespace teste
