#include "ui/conta/publico/regras_da_entrada.hpp"

#include <glib.h>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "base/texto.hpp"
#include "rede/llm_exception.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

bool ehConvidado(const AppState& estado) {
  return !sincronizacaoDaConta(estado).syncProvider() && !sincronizacaoDaConta(estado).conta &&
         !sincronizacaoDaConta(estado).restaurandoConta;
}

std::string emailLimpo(std::string_view texto) {
  const std::string entrada(texto);
  std::string sem;
  sem.reserve(entrada.size());
  const char* p = entrada.c_str();
  const char* fim = p + entrada.size();
  while (p < fim) {
    const gunichar c = g_utf8_get_char_validated(p, fim - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      sem.push_back(*p++); // not UTF-8: kept byte by byte, the service judges it
      continue;
    }
    const char* proximo = g_utf8_next_char(p);
    if (!g_unichar_isspace(c) && c != 0x200B && c != 0xFEFF) sem.append(p, proximo);
    p = proximo;
  }
  if (!g_utf8_validate(sem.c_str(), static_cast<gssize>(sem.size()), nullptr)) return base::minusculasAscii(sem);
  gchar* baixo = g_utf8_strdown(sem.c_str(), static_cast<gssize>(sem.size()));
  std::string r(baixo);
  g_free(baixo);
  return r;
}

std::optional<std::string> recusaDoFormulario(std::string_view email, std::string_view senha,
                                              EscolhasDaEntrada escolhas) {
  const auto [criando, aceitouOsTermos] = escolhas;
  if (email.find('@') == std::string_view::npos || base::comprimentoUtf16(email) <= 5)
    return "Informe um e-mail válido.";
  if (senha.empty() || (criando && base::comprimentoUtf16(senha) < 8))
    return "A senha precisa de pelo menos 8 caracteres.";
  if (criando && !aceitouOsTermos) return "Para criar a conta, aceite os Termos de Uso e a Política de Privacidade.";
  return std::nullopt;
}

std::string mensagemDeFalha(std::exception_ptr falha) {
  std::optional<int> status;
  std::optional<std::string> tipo;
  std::string propria;
  try {
    std::rethrow_exception(falha);
  } catch (const LlmException& e) {
    status = e.status();
    tipo = e.tipo();
    propria = e.what();
  } catch (const std::exception& e) {
    propria = e.what();
  } catch (...) {
    propria = "?";
  }
  if ((status && *status == 401) || tipo == "invalid_credentials")
    return t("E-mail ou senha não conferem. A senha diferencia letras maiúsculas e minúsculas.");
  if (!status)
    return std::string(t("Não consegui falar com o servidor. Confira a internet e tente de novo.")) + "\n(" + propria +
           ")";
  if (*status == 429) return t("Muitas tentativas seguidas. Espere alguns minutos e tente de novo.");
  if (*status == 409) return propria;
  if (*status >= 500) return t("O servidor de contas não respondeu agora. Tente de novo em instantes.");
  return propria;
}

} // namespace zerezi
