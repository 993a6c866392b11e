#pragma once
// The inbox's client of the messaging endpoints: every request of the inbox
// goes through here, bound to the account that was signed in when its work
// began, so that an answer meant for one account is never used under another.
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "base/zona.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

// A refusal of the inbox whose text is already in the person's language.
class ErroDeEstadoMensagens : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A malformed value from the service or another process; the text is a
// fixed snake_case code, never shown as it is.
class ErroDeFormatoMensagens : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The account context one piece of inbox work began under.
class SessaoDeMensagens {
public:
  SessaoDeMensagens(InstantaneoDaConta contexto, std::string nome);

  // While a fresh capture of the inbox's account guard equals this one.
  bool atual() const;
  // Throws ContaMudou, in the interface language, once it is not current.
  void conferir() const;

  const InstantaneoDaConta& contexto() const noexcept { return contexto_; }
  // The signed-in account's id and name when the work began.
  const std::string& conta() const noexcept { return contexto_.conta; }
  const std::string& nome() const noexcept { return nome_; }

private:
  InstantaneoDaConta contexto_;
  std::string nome_;
};

class MensagensApi {
public:
  static constexpr std::chrono::milliseconds prazoPadrao{25000};
  static constexpr std::chrono::milliseconds prazoDasMidias{60000};

  struct Credencial {
    std::string endereco; // the service's base address
    std::string chave;
  };
  // Reads the access key of the account-service profile; installed by the
  // start-up. Without one there is no credential.
  using Fonte = std::function<base::Tarefa<std::optional<Credencial>>()>;
  // The signed-in account's display name, empty when it has none.
  using LeitorDoNome = std::function<std::string()>;

  // Every operation is static; the instance only keeps older callers building.
  static MensagensApi& instance();

  static void usar(Fonte fonte);
  static void usarNome(LeitorDoNome leitor);

  // The area's account guard; its generation moves only through esquecer().
  static ContextoDaContaApi& guarda();

  // The address and key of the signed-in account, or none when signed out or
  // when the account changed while the key was read.
  static base::Tarefa<std::optional<Credencial>> credencial();

  // One JSON request under "/zu/mensagens": `caminho` starts with "/" and is
  // already encoded; a null `corpo` sends none. Fails with ErroDeEstadoMensagens
  // when signed out, ContaMudou when the account changed meanwhile (the answer
  // is dropped) and LlmException for the service's refusals and time limits.
  static base::Tarefa<nlohmann::json> pedir(std::string metodo, std::string caminho);
  static base::Tarefa<nlohmann::json> pedir(std::string metodo, std::string caminho, nlohmann::json corpo,
                                            std::chrono::milliseconds prazo = prazoPadrao,
                                            std::optional<Consulta> query = std::nullopt);

  // The session of the running work (set by executarNaSessao), or a new one
  // captured now.
  static SessaoDeMensagens capturarSessao();

  // Runs `acao` (a callable giving a base::Tarefa) so that every
  // capturarSessao() inside it, however late, answers `sessao`. The session is
  // checked before and after.
  template <typename F>
  static auto executarNaSessao(SessaoDeMensagens sessao, F acao) -> decltype(acao());

  // Ends every session and the cached credential, and drops the shared HTTP
  // client (requests in flight finish on their own reference).
  static void esquecer();

  // The bytes of one media item of a messaging account.
  static base::Tarefa<std::string> baixarMidia(std::string conta, std::string midia);

  static const base::ChaveDeZona<SessaoDeMensagens>& chaveDaSessao();

private:
  MensagensApi() = default;
};

// The bytes of a file the messaging endpoints generate (report exports).
base::Tarefa<std::string> baixarDeMensagens(std::string caminho, std::optional<Consulta> query = std::nullopt);

// The person's text for any failure of the inbox: the service's own message
// when its error object carries a non-blank one, the service error's text,
// the text of a state error, else a fixed text. Never fails.
std::string textoDoErroDeMensagens(std::exception_ptr erro);

// Percent-encoding of one path component: letters, digits and - _ . ! ~ * ' ( )
// stay as they are.
std::string componenteDaUriMensagens(std::string_view texto);

namespace detalhe_mensagens_api {
template <typename T>
struct ResultadoDe;
template <typename T>
struct ResultadoDe<base::Tarefa<T>> {
  using tipo = T;
};
} // namespace detalhe_mensagens_api

template <typename F>
auto MensagensApi::executarNaSessao(SessaoDeMensagens sessao, F acao) -> decltype(acao()) {
  sessao.conferir();
  auto zona = chaveDaSessao().com(sessao);
  auto tarefa = base::criarNaZona(std::move(zona), acao);
  if constexpr (std::is_void_v<typename detalhe_mensagens_api::ResultadoDe<decltype(acao())>::tipo>) {
    co_await std::move(tarefa);
    sessao.conferir();
  } else {
    auto resultado = co_await std::move(tarefa);
    sessao.conferir();
    co_return resultado;
  }
}

} // namespace zerezi
