#pragma once
// Requests to the stand-in team service over HTTP, one at a time or left
// running while the test moves the service (a held long poll).
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace pedidos_ao_servico {

struct Resposta {
  unsigned status = 0;
  std::string bruto;
  std::string tipo; // Content-Type
  nlohmann::json corpo;
  std::string tipoDoErro() const;
  std::string mensagem() const;
};

// A request under way; its answer is read once pronto().
class EmCurso {
public:
  EmCurso(const std::string& endereco, const std::string& chave, const std::string& metodo,
          const std::string& caminho, const std::optional<nlohmann::json>& corpo);
  ~EmCurso();
  EmCurso(const EmCurso&) = delete;
  EmCurso& operator=(const EmCurso&) = delete;
  bool pronto() const;
  // Waits up to `limite` for the answer (status 0 when none came).
  const Resposta& resposta(std::chrono::milliseconds limite = std::chrono::milliseconds(10000));
  // Hangs up without waiting for the answer.
  void desistir();

  struct Dados;

private:
  std::shared_ptr<Dados> d_;
};

// `caminho` as the app hands it to EquipeApi::pedir ("/acesso"), under /zu/equipe.
std::unique_ptr<EmCurso> enviar(const std::string& endereco, const std::string& chave, const std::string& metodo,
                                const std::string& caminho, const std::optional<nlohmann::json>& corpo = std::nullopt);
Resposta pedir(const std::string& endereco, const std::string& chave, const std::string& metodo,
               const std::string& caminho, const std::optional<nlohmann::json>& corpo = std::nullopt);

} // namespace pedidos_ao_servico
