// The product news feed as the public site serves it.
#include "tests/fakes/novidades_no_servico.hpp"

#include <nlohmann/json.hpp>

namespace fakes {

struct NovidadesNoServico::Estado {
  enum class Modo { normal, lixo, ausente };
  std::string corpo = R"({"versoes":[]})";
  Modo modo = Modo::normal;
  std::chrono::milliseconds atraso{0};
  int consultas = 0;

  RespostaDoServico atender() {
    ++consultas;
    RespostaDoServico r;
    r.atraso = atraso;
    r.cabecalhos = {{"Content-Type", "application/json"}};
    switch (modo) {
    case Modo::normal:
      r.corpo = corpo;
      break;
    case Modo::lixo:
      r.corpo = "<html>manutenção</html>";
      r.cabecalhos = {{"Content-Type", "text/html"}};
      break;
    case Modo::ausente:
      r.status = 404;
      r.corpo = R"({"error":{"message":"não encontrado"}})";
      break;
    }
    return r;
  }
};

NovidadesNoServico::NovidadesNoServico(ServicoDeConta& servico)
    : servico_(servico), e_(std::make_shared<Estado>()) {
  auto e = e_;
  servico.responder("GET", kCaminho, [e](const PedidoAoServico&) { return e->atender(); });
}

// The route keeps the state alive as long as the service lives.
NovidadesNoServico::~NovidadesNoServico() = default;

std::string NovidadesNoServico::endereco() const { return servico_.endereco() + kCaminho; }

void NovidadesNoServico::publicar(std::string corpo) { e_->corpo = std::move(corpo); }

void NovidadesNoServico::publicarVersoes(const std::vector<nlohmann::json>& versoes) {
  nlohmann::json doc = {{"versoes", nlohmann::json::array()}};
  for (const auto& v : versoes) doc["versoes"].push_back(v);
  publicar(doc.dump());
}

nlohmann::json NovidadesNoServico::versao(const std::string& v, const std::string& titulo) {
  auto texto = [&](const std::string& l) {
    return nlohmann::json{{"titulo", titulo + " (" + l + ")"}, {"frase", "Frase " + l}, {"itens", {"Item " + l}}};
  };
  return {{"versao", v}, {"textos", {{"pt", texto("pt")}, {"en", texto("en")}, {"ja", texto("ja")}}}};
}

void NovidadesNoServico::travar(std::chrono::milliseconds atraso) { e_->atraso = atraso; }
void NovidadesNoServico::responderLixo() { e_->modo = Estado::Modo::lixo; }
void NovidadesNoServico::responder404() { e_->modo = Estado::Modo::ausente; }

void NovidadesNoServico::normalizar() {
  e_->modo = Estado::Modo::normal;
  e_->atraso = std::chrono::milliseconds(0);
}

std::string NovidadesNoServico::publicarImagem(const std::string& nome, std::string bytes, const std::string& tipo) {
  const std::string caminho = "/novidades/imagens/" + nome;
  servico_.responder("GET", caminho, RespostaDoServico{200, std::move(bytes), {{"Content-Type", tipo}}});
  return servico_.endereco() + caminho;
}

int NovidadesNoServico::consultas() const { return e_->consultas; }

} // namespace fakes
