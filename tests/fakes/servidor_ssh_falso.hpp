#pragma once
// An SSH server as the terminal's opener sees it: it offers one host key to
// the identity check, takes one password or one key text, and counts the
// clients it handed out that are still open and the attempts still running.
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/terminal/terminal.hpp"

namespace fakes {

class ServidorSshFalso {
public:
  std::string tipo = "ssh-ed25519";
  std::string impressao = "SHA256:AAAAprimeira";
  std::optional<std::string> senhaAceita;
  std::optional<std::string> chaveAceita; // the PEM text
  bool responde = true;                   // false: the attempt never ends by itself

  // What each attempt asked for, its identity callback included.
  std::vector<zerezi::PedidoDeConexaoSsh> pedidos;
  int clientesAbertos = 0;
  int tentativasEmCurso = 0;

  zerezi::AbridorSsh abridor() {
    return [this](zerezi::PedidoDeConexaoSsh p) { return abrir(this, std::move(p)); };
  }

private:
  class Cliente : public zerezi::ClienteSsh {
  public:
    explicit Cliente(int* abertos) : abertos_(abertos) { ++*abertos_; }
    ~Cliente() override { fechar(); }
    bool aberto() const override { return !fechado_; }
    base::Tarefa<std::string> executar(std::string) override { co_return std::string(); }
    void fechar() override {
      if (fechado_) return;
      fechado_ = true;
      --*abertos_;
    }

  private:
    int* abertos_;
    bool fechado_ = false;
  };

  struct Tentativa {
    int* emCurso;
    explicit Tentativa(int* n) : emCurso(n) { ++*emCurso; }
    ~Tentativa() { --*emCurso; }
  };

  static base::Tarefa<std::unique_ptr<zerezi::ClienteSsh>> abrir(ServidorSshFalso* s, zerezi::PedidoDeConexaoSsh p) {
    Tentativa tentativa(&s->tentativasEmCurso);
    s->pedidos.push_back(p);
    if (!s->responde) co_await base::esperar(std::chrono::hours(1));
    if (p.conferirIdentidade) {
      auto conferir = p.conferirIdentidade(s->tipo, s->impressao);
      if (!co_await std::move(conferir)) throw std::runtime_error("host key verification failed");
    }
    // Without a key text, the record's key file, as a real client reads it.
    std::optional<std::string> chave = p.chavePrivada;
    if (!chave && p.servidor.chave) {
      std::ifstream arquivo(*p.servidor.chave, std::ios::binary);
      if (arquivo) chave = std::string(std::istreambuf_iterator<char>(arquivo), {});
    }
    const bool pelaChave = s->chaveAceita && chave == s->chaveAceita;
    const bool pelaSenha = s->senhaAceita && p.senha == s->senhaAceita;
    if (!pelaChave && !pelaSenha) throw std::runtime_error("auth failed: permission denied");
    co_return std::make_unique<Cliente>(&s->clientesAbertos);
  }
};

} // namespace fakes
