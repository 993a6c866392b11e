#pragma once
// What the provider screens show of a model's Code certification: the
// verdict line after a test and the probe-by-probe matrix.
#include <optional>
#include <string>
#include <vector>

#include "llm/certificacao/certificacao_de_modelo.hpp"

namespace zerezi {

class ProviderProfile;

// The label of a probe, untranslated ("Ferramentas", "Contexto longo", …).
const char* rotuloDaProva(ProvaCode prova);

// "\nCode: <verdict> — <translated detail>", the last line of a test's band.
std::string linhaDoVeredito(const CertificacaoCode& c);

struct CelulaDaMatriz {
  ProvaCode prova;
  std::string rotulo; // translated
  bool aprovado = false;
  std::string dica;      // the probe's detail, else "Não verificado"
  std::string acessivel; // "<rotulo>: Aprovado" / "…: Reprovado"
};

struct MatrizCode {
  int aprovadas = 0; // of the six
  bool completa = false;
  // "Última verificação: dd/mm/aaaa · hh:mm" (UTC, as stored); none without a time.
  std::optional<std::string> ultimaVerificacao;
  std::vector<CelulaDaMatriz> celulas; // always the six, in the fixed order
};

// The model is the trimmed field text, else the profile's model. None when
// there is no model or its certification carries no probe results.
// `versaoRuntime` only counts for an official-account profile.
std::optional<MatrizCode> matrizCode(const ProviderProfile& perfil, const std::string& campoModelo,
                                     const std::string& versaoRuntime);

} // namespace zerezi
