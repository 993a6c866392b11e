#include "ia_local/motor_local.hpp"

namespace zerezi {

const char* nomeDoEstado(EstadoDoMotor estado) {
  switch (estado) {
  case EstadoDoMotor::desligado: return "desligado";
  case EstadoDoMotor::ligando: return "ligando";
  case EstadoDoMotor::ligado: return "ligado";
  case EstadoDoMotor::erro: return "erro";
  }
  return "desligado";
}

struct MotorLocal::Interno {
  Opcoes opcoes;
  EstadoDoMotor estado = EstadoDoMotor::desligado;
  std::string erro;
  std::shared_ptr<const PedidoDoMotor> pedido;
  std::optional<int> porta;
  std::string chave;
  std::optional<double> tokensPorSegundo;
  std::map<std::string, BufferDoMotor> buffers;
  std::deque<std::string> linhasRecentes;
  std::uint64_t geracao = 0;
};

MotorLocal::MotorLocal() : MotorLocal(Opcoes{}) {}
MotorLocal::MotorLocal(Opcoes opcoes) : d_(std::make_unique<Interno>()) { d_->opcoes = std::move(opcoes); }
MotorLocal::~MotorLocal() = default;

base::Tarefa<void> MotorLocal::ligar(PedidoDoMotor, bool, Reavaliar) { co_return; }
base::Tarefa<void> MotorLocal::desligar(bool) { co_return; }
base::Tarefa<void> MotorLocal::matarOrfao() { co_return; }
base::Tarefa<std::optional<std::string>> MotorLocal::localizarExecutavel(bool) const { co_return std::nullopt; }
void MotorLocal::definirPastaDeTrabalho(std::string pasta) { d_->opcoes.pastaDeTrabalho = std::move(pasta); }
const std::optional<std::string>& MotorLocal::pastaDeTrabalho() const { return d_->opcoes.pastaDeTrabalho; }
EstadoDoMotor MotorLocal::estado() const { return d_->estado; }
const std::string& MotorLocal::erro() const { return d_->erro; }
const std::shared_ptr<const PedidoDoMotor>& MotorLocal::pedido() const { return d_->pedido; }
std::optional<int> MotorLocal::porta() const { return d_->porta; }
const std::string& MotorLocal::chave() const { return d_->chave; }
std::optional<double> MotorLocal::tokensPorSegundo() const { return d_->tokensPorSegundo; }
const std::map<std::string, BufferDoMotor>& MotorLocal::buffers() const { return d_->buffers; }
const std::deque<std::string>& MotorLocal::linhasRecentes() const { return d_->linhasRecentes; }
std::uint64_t MotorLocal::geracao() const { return d_->geracao; }
std::string MotorLocal::baseUrl() const { return "http://127.0.0.1:" + std::to_string(d_->porta.value_or(0)) + "/v1"; }
std::optional<std::int64_t> MotorLocal::memoriaGpuAlocada() const { return std::nullopt; }
std::optional<std::int64_t> MotorLocal::memoriaRamAlocada() const { return std::nullopt; }
std::optional<std::string> MotorLocal::arquivoDeLog() const { return std::nullopt; }
std::optional<std::string> MotorLocal::pastaCuda() const { return std::nullopt; }
std::string MotorLocal::pastaEmbutida() { return {}; }
void MotorLocal::suspenderRegistroAteReiniciar() {}
std::vector<std::string> MotorLocal::argumentosDoServidor(const PedidoDoMotor&, int) { return {}; }
std::map<std::string, std::string> MotorLocal::ambienteDoServidor(const std::map<std::string, std::string>&,
                                                                  const std::map<std::string, std::string>&) {
  return {};
}
std::optional<double> MotorLocal::velocidadeDaLinha(std::string_view) { return std::nullopt; }
std::optional<MotorLocal::BufferLido> MotorLocal::bufferDaLinha(std::string_view) { return std::nullopt; }
std::optional<std::string> MotorLocal::identidadeDoMotor(int) { return std::nullopt; }
std::string MotorLocal::explicarSaida(int) const { return {}; }

} // namespace zerezi
