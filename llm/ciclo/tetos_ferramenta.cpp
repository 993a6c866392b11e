#include "llm/ciclo/tetos_ferramenta.hpp"

#include "data/registros/provider_profile.hpp"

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

TetosFerramenta tetosDoPerfil(const ProviderProfile& perfil, ModoDeUso uso) {
  const std::string endereco = perfil.usaContaOficial() ? "runtime://" + perfil.runtimeId : perfil.baseUrl;
  std::optional<std::chrono::milliseconds> duracao;
  if (perfil.minutosCicloFerramentas) duracao = std::chrono::minutes(*perfil.minutosCicloFerramentas);
  std::optional<int> voltas;
  if (perfil.voltasFerramenta) voltas = static_cast<int>(*perfil.voltasFerramenta);
  return tetosPara(endereco, duracao, uso, voltas);
}

} // namespace zerezi
