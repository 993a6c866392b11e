#include "core/paralelas/execucao_unica_paralela.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <system_error>

#include "core/paralelas/pedido_paralelo.hpp"
#include "data/arquivo_atomico.hpp"
#include "data/banco/espera_compartilhada.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {
namespace {

// Runs of one entry in this process, one after the other.
std::map<std::string, std::shared_ptr<banco::Fila>>& filasDasEntradas() {
  static std::map<std::string, std::shared_ptr<banco::Fila>> filas;
  return filas;
}

// The entry's lock file, locked while this object lives.
class TravaDaEntrada {
public:
  explicit TravaDaEntrada(const std::string& caminho) {
    fd_ = ::open(caminho.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "não abri " + caminho);
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const int erro = errno;
      ::close(fd_);
      fd_ = -1;
      if (erro == EWOULDBLOCK) throw ErroDeFormato("executor_task_in_progress");
      throw std::system_error(erro, std::generic_category(), "não travei " + caminho);
    }
  }
  ~TravaDaEntrada() {
    if (fd_ >= 0) ::close(fd_);
  }
  TravaDaEntrada(const TravaDaEntrada&) = delete;
  TravaDaEntrada& operator=(const TravaDaEntrada&) = delete;

private:
  int fd_ = -1;
};

std::string lerRecibo(const std::string& caminho) {
  std::ifstream in(caminho, std::ios::binary);
  if (!in) throw std::system_error(errno, std::generic_category(), "não li " + caminho);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace

ExecucaoUnicaParalela::ExecucaoUnicaParalela(std::string pasta) : pasta_(std::move(pasta)) {}

std::string ExecucaoUnicaParalela::chave(const EntradaDoDiario& e) {
  const std::string texto = nlohmann::json::array({e.dono, e.aparelho, e.pareamento, e.operacaoId}).dump();
  return Store::hash(texto);
}

base::Tarefa<nlohmann::ordered_json> ExecucaoUnicaParalela::executar(
    std::function<base::Tarefa<nlohmann::ordered_json>()> operacao, EntradaDoDiario entrada,
    std::function<void()> conferir, SeloDoRecibo selo) {
  return executarEm(pasta_, std::move(operacao), std::move(entrada), std::move(conferir), std::move(selo));
}

base::Tarefa<nlohmann::ordered_json> ExecucaoUnicaParalela::executarEm(
    std::string pasta, std::function<base::Tarefa<nlohmann::ordered_json>()> operacao, EntradaDoDiario entrada,
    std::function<void()> conferir, SeloDoRecibo selo) {
  conferir();
  if (entrada.dono.empty() || entrada.aparelho.empty() || entrada.pareamento.empty() || entrada.operacaoId.empty() ||
      entrada.digest.empty())
    throw ErroDeFormato("invalid_executor_task");
  const std::string base = std::filesystem::absolute(pasta).lexically_normal().string() + "/" + chave(entrada);

  auto& filas = filasDasEntradas();
  auto& lugar = filas[base];
  if (!lugar) lugar = std::make_shared<banco::Fila>();
  const std::shared_ptr<banco::Fila> fila = lugar;
  struct Sair {
    std::string base;
    std::shared_ptr<banco::Fila> fila;
    ~Sair() {
      auto& f = filasDasEntradas();
      // Only the map and this run still hold it: nobody waits behind.
      if (auto it = f.find(base); it != f.end() && it->second == fila && fila.use_count() == 2) f.erase(it);
    }
  } sair{base, fila};
  banco::Fila::Vez vez = co_await fila->vez();

  conferir();
  std::filesystem::create_directories(pasta);
  conferir();
  TravaDaEntrada trava(base + ".lock");
  conferir();
  const std::string recibo = base + ".json";
  if (std::filesystem::exists(recibo)) {
    const auto gravado = nlohmann::ordered_json::parse(lerRecibo(recibo));
    conferir();
    if (gravado.is_object() && gravado.value("digest", "") == entrada.digest && gravado.value("state", "") == "done") {
      auto resposta = selo.abrir(gravado.value("nonce", ""), gravado.value("ciphertext", ""));
      conferir();
      co_return resposta;
    }
    throw ErroDeFormato("previous_execution_uncertain");
  }
  const nlohmann::ordered_json iniciado = {{"state", "started"}, {"digest", entrada.digest}};
  auto gravarInicio = ArquivoAtomico::gravarTexto(recibo, iniciado.dump());
  co_await std::move(gravarInicio);
  conferir();
  auto rodar = operacao();
  auto resposta = limitarRespostaParalela(co_await std::move(rodar));
  conferir();
  const auto selado = selo.selar(resposta);
  conferir();
  const nlohmann::ordered_json feito = {
      {"state", "done"}, {"digest", entrada.digest}, {"nonce", selado.nonce}, {"ciphertext", selado.ciphertext}};
  auto gravarFim = ArquivoAtomico::gravarTexto(recibo, feito.dump());
  co_await std::move(gravarFim);
  conferir();
  co_return resposta;
}

} // namespace zerezi
