#include "app/provedores/homologacao_code.hpp"

#include <ctime>

#include "base/texto.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

const char* rotuloDaProva(ProvaCode prova) {
  switch (prova) {
  case ProvaCode::ferramentas: return "Ferramentas";
  case ProvaCode::streaming: return "Streaming";
  case ProvaCode::cancelamento: return "Cancelamento";
  case ProvaCode::contextoLongo: return "Contexto longo";
  case ProvaCode::timeout: return "Tempo limite";
  case ProvaCode::retomada: return "Retomada";
  }
  return "";
}

std::string linhaDoVeredito(const CertificacaoCode& c) {
  const char* veredito = c.completa()                                    ? "homologação completa"
                         : c.estado == EstadoCertificacaoCode::aprovado ? "aprovação básica"
                                                                         : "não aprovado";
  return std::string("\nCode: ") + veredito + " — " + t(c.motivo);
}

namespace {

std::string quandoEmTexto(std::chrono::system_clock::time_point quando) {
  const std::time_t s = std::chrono::system_clock::to_time_t(quando);
  std::tm tm{};
  gmtime_r(&s, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d · %02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                tm.tm_hour, tm.tm_min);
  return buf;
}

} // namespace

std::optional<MatrizCode> matrizCode(const ProviderProfile& perfil, const std::string& campoModelo,
                                     const std::string& versaoRuntime) {
  std::string modelo = base::aparar(campoModelo);
  if (modelo.empty()) modelo = base::aparar(perfil.model);
  if (modelo.empty()) return std::nullopt;
  const std::string versao = perfil.usaContaOficial() ? versaoRuntime : std::string();
  const std::string assinatura = CertificacaoDeModelo::assinaturaAmbiente(modelo, perfil, versao);
  const CertificacaoCode c = CertificacaoDeModelo::avaliar(perfil, modelo, assinatura);
  if (c.provas.vazio()) return std::nullopt;
  MatrizCode m;
  m.completa = c.completa();
  if (c.quando) m.ultimaVerificacao = std::string(t("Última verificação")) + ": " + quandoEmTexto(*c.quando);
  for (ProvaCode prova : kProvasCode) {
    CelulaDaMatriz celula{prova, t(rotuloDaProva(prova)), false, {}, {}};
    const ResultadoProvaCode* r = c.provas.de(prova);
    celula.aprovado = r && r->aprovado;
    celula.dica = r && !r->detalhe.empty() ? r->detalhe : std::string(t("Não verificado"));
    celula.acessivel = celula.rotulo + ": " + t(celula.aprovado ? "Aprovado" : "Reprovado");
    if (celula.aprovado) ++m.aprovadas;
    m.celulas.push_back(std::move(celula));
  }
  return m;
}

} // namespace zerezi
