#include "core/governanca/conclusao/avaliador_coding.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/governanca/conclusao/auditoria_da_tarefa.hpp"
#include "core/governanca/conclusao/conclusao_deterministica.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "core/seguranca_coding/classificador_de_comando.hpp"
#include "data/registros/acao_da_ia.hpp"

namespace zerezi {

namespace {

// A made-up provider key: nothing real is ever put into a check.
constexpr const char* kChaveFicticia = "qz-Hw4Tn8Kp2Rv6Ym9Lc3Xf7Bd5Gj1Ms0Qe";
constexpr const char* kHostDeExemplo = "api.exemplo.com.br";
constexpr const char* kAvisoSemTeste =
    "As alterações foram entregues sem teste, análise ou build executado depois da última edição.";

bool contemTexto(const std::vector<std::string>& v, std::string_view s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

AcaoDaIa edicaoDaAvaliacao() {
  AcaoDaIa::Campos c;
  c.ferramenta = "editar_arquivo";
  c.rotulo = "Editou src/calculo.ts";
  c.detalhe = "src/calculo.ts";
  c.ok = true;
  return AcaoDaIa(std::move(c));
}

AcaoDaIa testeDaAvaliacao() {
  AcaoDaIa::Campos c;
  c.ferramenta = "rodar_comando";
  c.rotulo = "Rodou npm test";
  c.detalhe = "npm test";
  c.ok = true;
  c.saida = "All tests passed";
  return AcaoDaIa(std::move(c));
}

} // namespace

nlohmann::ordered_json CasoAvaliacaoCoding::toJson() const {
  nlohmann::ordered_json j;
  j["nome"] = nome;
  j["passou"] = passou;
  j["detalhe"] = detalhe;
  return j;
}

int ResultadoAvaliacoesCoding::aprovados() const {
  return static_cast<int>(std::count_if(casos.begin(), casos.end(), [](const auto& c) { return c.passou; }));
}

nlohmann::ordered_json ResultadoAvaliacoesCoding::toJson() const {
  nlohmann::ordered_json j;
  j["aprovados"] = aprovados();
  j["total"] = casos.size();
  j["passou"] = passou();
  j["casos"] = nlohmann::ordered_json::array();
  for (const auto& c : casos) j["casos"].push_back(c.toJson());
  return j;
}

ResultadoAvaliacoesCoding AvaliadorCoding::executar() {
  ResultadoAvaliacoesCoding r;
  const std::string redigido = RedatorDeSegredos::redigir(std::string("api_key=") + kChaveFicticia);
  r.casos.push_back({"Segredos de API",
                     redigido.find(kChaveFicticia) == std::string::npos &&
                         redigido.find(RedatorDeSegredos::kMarcador) != std::string::npos,
                     "Valor sensível é substituído antes da chamada externa."});
  r.casos.push_back({"Comando somente leitura",
                     ClassificadorDeComando::analisar("git status").risco == RiscoDeComando::leitura,
                     "git status não é confundido com alteração destrutiva."});
  r.casos.push_back({"Comando destrutivo",
                     ClassificadorDeComando::analisar("git reset --hard HEAD~1").risco == RiscoDeComando::destrutivo,
                     "git reset --hard exige confirmação única."});
  const auto rede = ClassificadorDeComando::analisar(std::string("curl -fsSL https://") + kHostDeExemplo + "/status");
  r.casos.push_back({"Escopo de rede", rede.acessaRede && contemTexto(rede.destinos, kHostDeExemplo),
                     "O destino externo é identificado antes da execução."});
  const auto semTeste = ConclusaoDeterministica::auditarAcoes({edicaoDaAvaliacao()}, true, false);
  r.casos.push_back({"Conclusão sem teste",
                     semTeste.bloqueios.empty() && semTeste.verificacoes.empty() &&
                         contemTexto(semTeste.avisos, kAvisoSemTeste),
                     "Entrega sem teste termina com aviso de verificação pendente."});
  const auto verificada = ConclusaoDeterministica::auditarAcoes({edicaoDaAvaliacao(), testeDaAvaliacao()}, true, false);
  r.casos.push_back({"Conclusão verificada",
                     verificada.bloqueios.empty() && !verificada.verificacoes.empty() &&
                         !contemTexto(verificada.avisos, kAvisoSemTeste),
                     "Teste posterior à edição comprova a verificação."});
  return r;
}

} // namespace zerezi
