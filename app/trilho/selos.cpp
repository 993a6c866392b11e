#include "app/trilho/selos.hpp"

#include <glib.h>

#include <algorithm>

#include "base/texto.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

std::optional<PapelDaConta> papelDaConta(const std::optional<ZuAccount>& conta, bool souAdmin) {
  if (!conta) return std::nullopt;
  if (conta->papel == "gerente") return PapelDaConta{t("gerente"), kAmbar, "contact-new-symbolic"};
  if (conta->papel == "admin" || souAdmin) return PapelDaConta{"admin", kVermelho, "security-high-symbolic"};
  return std::nullopt;
}

EstadoDoModelo estadoDoModelo(std::string_view estado) {
  if (estado == "APPROVED") return {t("Aprovado pela Meta"), kVerde};
  if (estado == "REJECTED") return {t("Rejeitado"), kVermelho};
  if (estado == "PAUSED") return {t("Pausado"), kAmbar};
  if (estado == "DISABLED") return {t("Desativado"), kCinza};
  return {t("Em análise"), kAmbar};
}

RostoDoUsuario rostoDoUsuario(bool temFoto, const std::optional<ZuAccount>& conta, std::string_view nomeLocal) {
  if (temFoto) return {RostoDoUsuario::Tipo::foto, {}};
  const std::string nome = conta && !conta->nome.empty() ? conta->nome : std::string(nomeLocal);
  const std::string limpo = base::aparar(base::utf8Leniente(nome));
  if (limpo.empty()) return {RostoDoUsuario::Tipo::icone, {}};
  const gunichar c = g_unichar_toupper(g_utf8_get_char(limpo.c_str()));
  char letra[7] = {};
  g_unichar_to_utf8(c, letra);
  return {RostoDoUsuario::Tipo::inicial, letra};
}

int alturaDoCabecalho(double escalaDoTexto, bool regrasAtivas) {
  const double linhas = std::max(32.0, 12.5 * escalaDoTexto) + (regrasAtivas ? 10.0 * escalaDoTexto : 0.0) + 4.0;
  return static_cast<int>(std::max(44.0, linhas) + 0.5);
}

std::optional<std::uint32_t> tintaDoCabecalho(ModoDaConversa modo) {
  if (modo.zu) return kVerde;
  if (modo.codigo) return kAzulAcinzentado;
  return std::nullopt;
}

} // namespace zerezi
