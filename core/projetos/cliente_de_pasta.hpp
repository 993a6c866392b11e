#pragma once
// The other side of a folder shared on the local network: finding the
// devices that share one, pairing by the code on their screen, and the file
// operations on that folder. `PastasEmRede` keeps one client per LAN project.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/tarefa.hpp"
#include "core/projetos/arquivos_do_projeto.hpp"
#include "core/projetos/metricas_projeto.hpp"

typedef struct _SoupSession SoupSession;

namespace zerezi {

struct Projeto;

// A failure the person reads. `mensagem` is the Portuguese source text that
// callers compare; `traduzida` is what a screen shows.
class ErroDePasta : public std::runtime_error {
public:
  // `fonte` goes through the translation tables; `resto` (a status) does not.
  explicit ErroDePasta(std::string fonte, std::string resto = {});
  const std::string& mensagem() const noexcept { return mensagem_; }
  std::string traduzida() const;

private:
  std::string fonte_;
  std::string resto_;
  std::string mensagem_;
};

// A bounded read went over its byte limit.
class LimiteDeLeituraDaPasta : public std::runtime_error {
public:
  LimiteDeLeituraDaPasta() : std::runtime_error("pasta_read_limit") {}
};

// A time limit of the protocol ran out; `what()` is the limit's code.
class PrazoDaPastaEsgotado : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A device that answered the discovery probe.
struct AparelhoNaRede {
  std::string aparelho;
  std::string pasta;
  std::string endereco; // the IPv4 address the reply came from
  int porta = 0;        // its HTTP port

  bool operator==(const AparelhoNaRede& o) const { return endereco == o.endereco && porta == o.porta; }
  struct Hash {
    std::size_t operator()(const AparelhoNaRede& a) const;
  };
};

class ClienteDePasta;

struct PareamentoDePasta {
  std::string aparelho;
  std::unique_ptr<ClienteDePasta> cliente;
  std::string pasta;
  std::string raiz;
};

struct OpcoesDeLeituraDaPasta {
  std::optional<std::int64_t> maxBytes;
  std::chrono::milliseconds prazoLeitura{5000};
  std::optional<std::string> raizDaReferencia;
};

class ClienteDePasta {
public:
  using Bytes = std::vector<std::uint8_t>;

  ClienteDePasta(std::string host, int porta, std::string chave);
  ~ClienteDePasta();
  ClienteDePasta(const ClienteDePasta&) = delete;
  ClienteDePasta& operator=(const ClienteDePasta&) = delete;

  const std::string& host() const noexcept { return host_; }
  int porta() const noexcept { return porta_; }
  const std::string& chave() const noexcept { return chave_; }

  // The devices that answered within 2 seconds, by name; never fails.
  static base::Tarefa<std::vector<AparelhoNaRede>> procurar();
  // Fails with ErroDePasta for a wrong code, a stopped share or no way there.
  static base::Tarefa<PareamentoDePasta> parear(std::string codigo, std::string host, int porta);
  // The UDP port the probe goes to; tests point it at their own responder.
  static int& portaDeProcura();
  // The probe's destinations: broadcast, loopback, then each interface's ".255".
  static std::vector<std::string> enderecosDeTransmissao();

  base::Tarefa<bool> existe(std::string c);
  base::Tarefa<std::vector<ItemArquivo>> listar(std::string c);
  base::Tarefa<std::vector<ItemArquivo>> buscar(std::string c, std::string re);
  base::Tarefa<Bytes> lerBytes(std::string c, OpcoesDeLeituraDaPasta opcoes = {});
  // Nothing when the other device has no such file.
  base::Tarefa<std::optional<Bytes>> lerBytesSeExistir(std::string c, std::optional<std::int64_t> maxBytes = std::nullopt);
  base::Tarefa<std::vector<ItemArquivo>> listarParaReferencia(std::string c, std::string raizDaReferencia,
                                                              std::chrono::milliseconds prazo);
  base::Tarefa<void> gravarBytes(std::string c, Bytes bytes);
  base::Tarefa<void> mover(std::string de, std::string para);
  base::Tarefa<void> criarPasta(std::string c);
  base::Tarefa<void> criarArquivo(std::string c);
  base::Tarefa<void> remover(std::string c);
  // The folder's metrics as the other device collected them.
  base::Tarefa<MetricasProjeto> metricas(std::string c);
  base::Tarefa<nlohmann::json> ola();
  base::Tarefa<nlohmann::json> recursosDasTarefas();
  // Drops every open connection; what is still running, and every request after, fails with ErroDePasta.
  void fechar();

  struct Pedido;
  struct Resposta;

private:
  base::Tarefa<Resposta> pedir(Pedido pedido);
  base::Tarefa<nlohmann::json> pedirJson(Pedido pedido);
  base::Tarefa<Bytes> respostaLimitada(std::string caminho, std::vector<std::pair<std::string, std::string>> consulta,
                                       std::int64_t limite, std::chrono::milliseconds prazo,
                                       std::optional<std::string> raiz);

  std::string host_;
  int porta_;
  std::string chave_;
  SoupSession* http_;
  // Shared with the requests in flight, which read it after their wait even if this client is gone by then.
  std::shared_ptr<bool> fechado_ = std::make_shared<bool>(false);
};

// One client per LAN project, by the project's name. An operation that waits
// on the other device holds its client: closing the folder meanwhile closes
// the client under it (the operation fails with ErroDePasta) but frees it
// only once the last holder lets go.
class PastasEmRede {
public:
  static PastasEmRede& instance();

  // Nothing for an absent project, one that is not a LAN folder, or one
  // without its access key.
  std::shared_ptr<ClienteDePasta> de(const Projeto* projeto);
  void fechar(const std::string& nome);

private:
  std::map<std::string, std::shared_ptr<ClienteDePasta>> clientes_;
};

} // namespace zerezi
