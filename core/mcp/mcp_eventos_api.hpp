#pragma once
// The client of the account's MCP events: it captures the account it works
// for and keeps one HTTP client while it listens.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zerezi {

namespace transporte {
class ClienteHttp;
}

class McpEventosApi {
public:
  static McpEventosApi& instance();

  McpEventosApi();
  ~McpEventosApi();
  McpEventosApi(const McpEventosApi&) = delete;
  McpEventosApi& operator=(const McpEventosApi&) = delete;

  struct Contexto {
    std::string base;
    std::string chave;
  };

  // The account context, captured on first use; none until then or after esquecer().
  const std::optional<Contexto>& contexto() const { return contexto_; }
  void capturar(Contexto contexto);
  // Drops the captured account and closes the HTTP client; answers still in
  // flight see a new generation and are dropped.
  void esquecer();
  std::uint64_t geracao() const { return geracao_; }
  bool temCliente() const { return static_cast<bool>(cliente_); }
  transporte::ClienteHttp& cliente();

private:
  std::optional<Contexto> contexto_;
  std::unique_ptr<transporte::ClienteHttp> cliente_;
  std::uint64_t geracao_ = 0;
};

} // namespace zerezi
