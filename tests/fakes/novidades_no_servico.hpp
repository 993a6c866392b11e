#pragma once
// The product news feed on the fake service: GET /novidades/novidades.json
// answers the published document. Switches make it stall past the client's
// limit, answer text that is no JSON, or 404. Pictures the feed points at
// are served under /novidades/imagens/. Every request stays in
// ServicoDeConta::pedidos().
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "tests/fakes/servico_de_conta.hpp"

namespace fakes {

class NovidadesNoServico {
public:
  static constexpr const char* kCaminho = "/novidades/novidades.json";

  explicit NovidadesNoServico(ServicoDeConta& servico);
  ~NovidadesNoServico();
  NovidadesNoServico(const NovidadesNoServico&) = delete;
  NovidadesNoServico& operator=(const NovidadesNoServico&) = delete;

  // The feed's address on this service.
  std::string endereco() const;

  // The document served from now on, as it is.
  void publicar(std::string corpo);
  // {"versoes": versoes}.
  void publicarVersoes(const std::vector<nlohmann::json>& versoes);
  // An entry of the feed layout with complete texts in pt, en and ja.
  static nlohmann::json versao(const std::string& versao, const std::string& titulo);

  // The next answers wait `atraso` (longer than the client's 4 s by default).
  void travar(std::chrono::milliseconds atraso = std::chrono::milliseconds(6000));
  void responderLixo();
  void responder404();
  // Back to serving the published document at once.
  void normalizar();

  // A picture at /novidades/imagens/<nome>; answers its address.
  std::string publicarImagem(const std::string& nome, std::string bytes, const std::string& tipo = "image/png");

  // Feed requests received so far.
  int consultas() const;

  struct Estado;

private:
  ServicoDeConta& servico_;
  std::shared_ptr<Estado> e_;
};

} // namespace fakes
