#include <algorithm>
#include <cctype>

#include "app/estado/app_state.hpp"
#include "llm/entorno/recusa_da_conta.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

std::string aparado(const std::string& s) {
  auto a = s.find_first_not_of(" \t\r\n\f\v");
  if (a == std::string::npos) return {};
  auto b = s.find_last_not_of(" \t\r\n\f\v");
  return s.substr(a, b - a + 1);
}

// ASCII lower case plus the accented capitals the rules look for.
std::string minusculo(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (auto [de, para] : {std::pair{"É", "é"}, {"Ç", "ç"}, {"Ã", "ã"}, {"Õ", "õ"}}) {
    for (auto p = s.find(de); p != std::string::npos; p = s.find(de, p)) s.replace(p, 2, para);
  }
  return s;
}

bool contem(const std::string& s, const char* parte) { return s.find(parte) != std::string::npos; }

} // namespace

std::string NucleoDoEstado::erroParaTela(const std::optional<std::string>& texto) const {
  const std::string bruto = aparado(texto.value_or(""));
  if (bruto.empty()) return t("A resposta falhou. Toque em tentar de novo.");
  if (static_cast<const AppState&>(*this).souAdmin()) return bruto;
  if (auto recusa = RecusaDaConta::de(bruto)) return recusa->mensagem;
  const std::string baixo = minusculo(bruto);
  if (contem(baixo, "credito") || contem(baixo, "crédito") || contem(baixo, "saldo")) return bruto;
  for (const auto& frase : MotorDeTurnos::frasesJaLegiveis()) {
    if (!frase.empty() && contem(bruto, frase.c_str())) return frase;
  }
  if (bruto.rfind("resposta_vazia", 0) == 0) return t("O modelo não conseguiu responder desta vez. Tente de novo.");
  if (contem(baixo, "homologação code") || contem(baixo, "homologacao_code")) {
    // clang-format off
    return t("Este motor ainda não concluiu a homologação Code neste ambiente. Abra Ajustes → Provedores, toque em Testar e conclua as seis provas antes de alterar projetos.");
    // clang-format on
  }
  if (contem(bruto, "timeout") || contem(bruto, "tempo")) {
    return t("A resposta demorou demais e foi encerrada. Tente de novo.");
  }
  if (contem(bruto, "rede") || contem(bruto, "socket") || contem(bruto, "conexão")) {
    return t("Sem conexão com o servidor agora. Tente de novo em instantes.");
  }
  return t("Não consegui responder agora. Tente de novo; se continuar, fale com o suporte.");
}

} // namespace zerezi
