#include "llm/ciclo/tetos_ferramenta.hpp"

namespace zerezi {

std::string paraTexto(ModoDeUso modo) { return modo == ModoDeUso::code ? "ModoDeUso.code" : "ModoDeUso.chat"; }

std::string TetosFerramenta::texto() const {
  return "TetosFerramenta(voltas: " + std::to_string(voltas) + ", recuperacoes: " + std::to_string(recuperacoes) +
         ", semProgresso: " + std::to_string(semProgresso) + ", duracao: " + std::to_string(duracao.count()) + "ms)";
}

TetosFerramenta tetosPara(std::string_view endereco, std::optional<std::chrono::milliseconds> duracao, ModoDeUso uso,
                          std::optional<int> voltas) {
  const TetosFerramenta& preset = tetos_ferramenta::enderecoLocal(endereco) ? tetos_ferramenta::kLocal
                                  : uso == ModoDeUso::code                  ? tetos_ferramenta::kCodigo
                                                                            : tetos_ferramenta::kGeral;
  if (!voltas && !duracao) return preset;
  TetosFerramenta t = preset;
  t.recuperacoes = 0;
  if (voltas && *voltas >= 1) t.voltas = *voltas;
  if (duracao && duracao->count() > 0) t.duracao = *duracao;
  return t;
}

} // namespace zerezi
