#pragma once
// Per account, a short history of connection events: no commands, no output.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

enum class EventoDeConexao { conectando, conectou, retomou, caiu, desconectou, erro, comando };
enum class FalhaDeConexao { autenticacao, identidade, rede, outra };

struct RegistroDeConexao {
  std::string destino; // "ssh:<usuario>@<host em minúsculas>:<porta>"
  EventoDeConexao evento = EventoDeConexao::conectando;
  std::int64_t em = 0; // ms since the epoch
  std::optional<FalhaDeConexao> falha;
  std::optional<std::int64_t> duracao;
  std::optional<std::int64_t> codigo;
};

const char* nomeDoEventoDeConexao(EventoDeConexao evento);
const char* nomeDaFalhaDeConexao(FalhaDeConexao falha);

std::string destinoSsh(const std::string& usuario, const std::string& host, int porta);

class DiarioDeConexoes {
public:
  static DiarioDeConexoes& instance();

  static constexpr std::size_t kPorDestino = 200;
  static constexpr std::size_t kMaximo = 1000;

  // Wired once by the application state; until then the diary keeps to
  // memory under the empty account.
  void configurar(std::function<std::string()> contaAtual,
                  std::function<std::optional<std::string>(const std::string&)> ler,
                  std::function<base::Tarefa<void>(std::string, std::string)> gravar);

  std::string conta() const;
  std::vector<RegistroDeConexao> registros(const std::string& destino, int limite = 50);
  void anotar(RegistroDeConexao registro, const std::string& conta);
  bool falhouAoGuardar() const { return falhou_; }
  base::Ouvivel& mudancas() { return mudancas_; }

private:
  void carregar();
  void limitar();
  // Writes run one after another, in call order, each a whole snapshot.
  base::Tarefa<void> drenarGravacoes();

  std::function<std::string()> contaAtual_;
  std::function<std::optional<std::string>(const std::string&)> ler_;
  std::function<base::Tarefa<void>(std::string, std::string)> gravar_;
  std::optional<std::string> contaCarregada_;
  std::vector<RegistroDeConexao> entradas_;
  bool falhou_ = false;
  struct GravacaoPendente {
    std::function<base::Tarefa<void>(std::string, std::string)> gravar;
    std::string conta;
    std::string texto;
  };
  std::deque<GravacaoPendente> gravacoes_;
  bool gravando_ = false;
  base::Ouvivel mudancas_;
};

} // namespace zerezi
