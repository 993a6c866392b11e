#pragma once
// The inbox tools lent to the chat AI: it reads the copy of the inbox kept
// on this computer and may only leave a draft or, once the person confirms
// each one, send a text. Texts go to the model in Portuguese, untranslated.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "data/registros/pedido_ferramenta.hpp"

namespace zerezi {

class BancoMensagens;
class MensagensEstado;
class SessaoDeMensagens;
struct ConversaMsg;
struct MensagemMsg;

// A refusal a tool itself raises; the model reads "Falhou: " and its text.
class RecusaDaFerramentaDeMensagens : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class FerramentasDeMensagens {
public:
  static FerramentasDeMensagens& instance();

  // The inbox state the tools read; start-up hands in the process's one.
  void usar(MensagensEstado& estado) { estado_ = &estado; }
  void soltar() { estado_ = nullptr; }
  // Seconds since the epoch; tests hold it still.
  std::function<std::int64_t()> agora;

  struct Resultado {
    bool ok = false;
    std::string rotulo;
    std::string saida;
  };

  // None without a connected account or with the capability denied; the
  // two writing tools only when some account lets the person reply.
  std::vector<FerramentaSpec> especs() const;
  // One "mensagens_" call; every failure becomes a result.
  base::Tarefa<Resultado> executar(std::string nome, nlohmann::ordered_json argumentos);
  static bool escreve(const std::string& nome);

  // The most messages one day's listing shows.
  static constexpr int kMaximoDoDia = 600;

  // ---- pieces of the output ----
  // "<DD>/<MM> <HH>:<MM>" in local time.
  static std::string _hora(std::int64_t ts);
  // Channel name, " · ", the connected account's nickname (else the id).
  std::string _conta(const std::string& contaId) const;
  // "<time> <author>: <preview>".
  static std::string _linha(const MensagemMsg& m, const std::string& nomeDoContato);
  // Local midnight `diasAtras` calendar days before today's date.
  static std::int64_t _inicioDoDia(std::int64_t agora, int diasAtras);

private:
  MensagensEstado& estado() const;
  std::int64_t _agora() const;
  base::Tarefa<Resultado> _rodar(std::string nome, nlohmann::ordered_json args, SessaoDeMensagens sessao);
  base::Tarefa<std::vector<ConversaMsg>> _candidatas(const SessaoDeMensagens& sessao);
  base::Tarefa<ConversaMsg> _achar(const nlohmann::ordered_json& args, const SessaoDeMensagens& sessao);
  base::Tarefa<std::shared_ptr<BancoMensagens>> _bancoAberto(const SessaoDeMensagens& sessao);

  base::Tarefa<Resultado> _listar(nlohmann::ordered_json args, SessaoDeMensagens sessao);
  base::Tarefa<Resultado> _ler(nlohmann::ordered_json args, SessaoDeMensagens sessao);
  base::Tarefa<Resultado> _buscar(nlohmann::ordered_json args, SessaoDeMensagens sessao);
  base::Tarefa<Resultado> _doDia(nlohmann::ordered_json args, SessaoDeMensagens sessao);
  base::Tarefa<Resultado> _rascunhar(nlohmann::ordered_json args, SessaoDeMensagens sessao);
  base::Tarefa<Resultado> _enviar(nlohmann::ordered_json args, SessaoDeMensagens sessao);

  MensagensEstado* estado_ = nullptr;
};

} // namespace zerezi
