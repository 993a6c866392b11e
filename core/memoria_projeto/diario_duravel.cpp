#include "core/memoria_projeto/diario_duravel.hpp"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/memoria_projeto/retomada_duravel.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"

namespace zerezi {

namespace {

using Json = nlohmann::ordered_json;

std::string formaDeTexto(const Json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

std::optional<std::int64_t> numero(const Json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return std::nullopt;
  if (!it->is_number()) throw std::invalid_argument(std::string("diario: ") + chave + " não é número");
  return it->is_number_float() ? static_cast<std::int64_t>(it->get<double>()) : it->get<std::int64_t>();
}

std::vector<RegistroDoDiario> lerDiario(const ExecucaoDaTarefa& e) {
  std::vector<RegistroDoDiario> r;
  for (const auto& v : e.diario) r.push_back(RegistroDoDiario::fromJson(v.json()));
  return r;
}

void gravarDiario(ExecucaoDaTarefa& e, const std::vector<RegistroDoDiario>& diario, std::int64_t agora) {
  e.diario.clear();
  for (const auto& d : diario) e.diario.emplace_back(d.toJson());
  e.atualizadaEm = agora;
}

RespostaFerramenta respostaDe(const RegistroDoDiario& d) {
  RespostaFerramenta r;
  r.id = d.id;
  r.nome = d.ferramenta;
  r.ok = d.ok.value_or(false);
  r.texto = d.saida;
  r.rotulo = d.rotulo;
  r.detalhe = d.detalhe;
  r.diferenca = d.diferenca;
  r.diff = d.diff;
  return r;
}

} // namespace

Json RegistroDoDiario::toJson() const {
  Json j = {{"id", id},           {"assinatura", assinatura}, {"ferramenta", ferramenta},
            {"rotulo", rotulo},   {"estado", estado},         {"iniciou_em", iniciouEm}};
  if (concluiuEm) j["concluiu_em"] = *concluiuEm;
  j["tem_efeito"] = temEfeito;
  if (ok) j["ok"] = *ok;
  for (auto [chave, valor] : {std::pair{"saida", &saida}, std::pair{"detalhe", &detalhe},
                              std::pair{"diferenca", &diferenca}, std::pair{"diff", &diff}}) {
    if (!valor->empty()) j[chave] = *valor;
  }
  return j;
}

RegistroDoDiario RegistroDoDiario::fromJson(const Json& j) {
  RegistroDoDiario d;
  if (!j.is_object()) return d;
  d.id = formaDeTexto(j, "id");
  d.assinatura = formaDeTexto(j, "assinatura");
  d.ferramenta = formaDeTexto(j, "ferramenta");
  auto rotulo = j.find("rotulo");
  d.rotulo = rotulo != j.end() && !rotulo->is_null() ? formaDeTexto(j, "rotulo") : d.ferramenta;
  auto estado = j.find("estado");
  d.estado = estado != j.end() && !estado->is_null() ? formaDeTexto(j, "estado") : "incerta";
  d.iniciouEm = numero(j, "iniciou_em").value_or(0);
  d.concluiuEm = numero(j, "concluiu_em");
  auto efeito = j.find("tem_efeito");
  d.temEfeito = efeito != j.end() && efeito->is_boolean() && efeito->get<bool>();
  if (auto ok = j.find("ok"); ok != j.end() && !ok->is_null()) {
    if (!ok->is_boolean()) throw std::invalid_argument("diario: ok não é booleano");
    d.ok = ok->get<bool>();
  }
  d.saida = formaDeTexto(j, "saida");
  d.detalhe = formaDeTexto(j, "detalhe");
  d.diferenca = formaDeTexto(j, "diferenca");
  d.diff = formaDeTexto(j, "diff");
  return d;
}

namespace retomada_duravel {

RegistroDoDiario iniciarNoDiario(ExecucaoDaTarefa& execucao, const PedidoFerramenta& pedido, std::int64_t agora,
                                 const std::string& rotuloEmCurso) {
  RegistroDoDiario d;
  d.id = pedido.id;
  d.assinatura = assinaturaDuravel(pedido);
  d.ferramenta = pedido.nome;
  // The journal is stored with the answer and read back by the completion
  // audit: it keeps nothing the model's copy would not.
  d.rotulo = base::aparar(RedatorDeSegredos::redigir(rotuloEmCurso));
  if (d.rotulo.empty()) d.rotulo = pedido.nome;
  d.estado = "iniciada";
  d.iniciouEm = agora;
  d.temEfeito = ferramentas::ferramentaTemEfeito(pedido.nome);
  execucao.diario.emplace_back(d.toJson());
  execucao.atualizadaEm = agora;
  return d;
}

void concluirNoDiario(ExecucaoDaTarefa& execucao, const PedidoFerramenta& pedido, const RespostaFerramenta& resposta,
                      std::int64_t agora) {
  const std::string assinatura = assinaturaDuravel(pedido);
  std::vector<RegistroDoDiario> diario = lerDiario(execucao);
  RegistroDoDiario* aberta = nullptr;
  for (auto it = diario.rbegin(); it != diario.rend(); ++it) {
    if (it->estado == "iniciada" && (it->id == pedido.id || it->assinatura == assinatura)) {
      aberta = &*it;
      break;
    }
  }
  if (!aberta) {
    diario.push_back(iniciarNoDiario(execucao, pedido, agora, resposta.rotulo));
    aberta = &diario.back();
  }
  aberta->estado = resposta.ok ? "concluida" : "falhou";
  aberta->concluiuEm = agora;
  aberta->ok = resposta.ok;
  if (!resposta.rotulo.empty()) aberta->rotulo = RedatorDeSegredos::redigir(resposta.rotulo);
  aberta->saida = AcaoDaIa::cortar(RedatorDeSegredos::redigir(resposta.texto));
  aberta->detalhe = AcaoDaIa::cortar(RedatorDeSegredos::redigir(resposta.detalhe));
  aberta->diferenca = resposta.diferenca;
  aberta->diff = AcaoDaIa::cortar(RedatorDeSegredos::redigir(resposta.diff));
  gravarDiario(execucao, diario, agora);
}

std::map<std::string, RespostaFerramenta> efeitosProtegidos(const ExecucaoDaTarefa* execucao) {
  std::map<std::string, RespostaFerramenta> r;
  if (!execucao) return r;
  for (const auto& d : lerDiario(*execucao)) {
    if (!d.temEfeito || d.assinatura.empty()) continue;
    if (d.estado == "concluida" && d.ok == true) {
      r[d.assinatura] = respostaDe(d);
    } else if (d.estadoIncerto()) {
      RespostaFerramenta incerta;
      incerta.id = d.id;
      incerta.nome = d.ferramenta;
      incerta.ok = false;
      incerta.texto =
          "AÇÃO NÃO REPETIDA: esta chamada estava em execução quando o app foi interrompido e o resultado é incerto. "
          "Inspecione o estado atual com uma ferramenta de leitura ou teste antes de continuar.";
      incerta.rotulo = "Requer conferência: " + d.rotulo;
      incerta.detalhe = d.detalhe;
      r[d.assinatura] = std::move(incerta);
    }
  }
  return r;
}

std::vector<RespostaFerramenta> resultadosDoDiario(const ExecucaoDaTarefa* execucao) {
  std::vector<RespostaFerramenta> r;
  if (!execucao) return r;
  for (const auto& d : lerDiario(*execucao)) {
    if (d.terminou()) r.push_back(respostaDe(d));
  }
  return r;
}

} // namespace retomada_duravel
} // namespace zerezi
