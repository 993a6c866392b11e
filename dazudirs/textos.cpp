#include "dazudirs/textos.hpp"

#include <ctime>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "dazudirs/registros.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

std::string textoDoQuando(const char* modelo, const std::string& chave, const std::string& valor) {
  std::string s = t(modelo);
  for (auto p = s.find(chave); p != std::string::npos; p = s.find(chave, p + valor.size()))
    s.replace(p, chave.size(), valor);
  return s;
}

std::string textoDoQuandoN(const char* modelo, std::int64_t n) { return textoDoQuando(modelo, "{n}", std::to_string(n)); }

std::int64_t minutosDesdeODoQuando(std::int64_t momento, std::optional<std::int64_t> agora) {
  const std::int64_t a = agora ? *agora : static_cast<std::int64_t>(std::time(nullptr));
  return (a - momento) / 60; // truncated toward zero, so the future reads as 0 or less
}

constexpr const char* kDiasDoQuando[] = {"domingo", "segunda", "terça", "quarta", "quinta", "sexta", "sábado"};

} // namespace

std::string haQuanto(std::int64_t segundos, std::optional<std::int64_t> agora) {
  if (segundos <= 0) return t("agora");
  const std::int64_t min = minutosDesdeODoQuando(segundos, agora);
  if (min <= 0) return t("agora");
  if (min <= 59) return textoDoQuandoN("há {n} min", min);
  const std::int64_t horas = min / 60;
  if (horas <= 23) return textoDoQuandoN("há {n} h", horas);
  return textoDoQuandoN("há {n} dias", horas / 24);
}

std::string ativaHa(std::int64_t momento, std::optional<std::int64_t> agora) {
  const std::int64_t min = minutosDesdeODoQuando(momento, agora);
  if (min <= 59) return textoDoQuandoN("Ativa há {n} min", min < 1 ? 1 : min);
  const std::int64_t horas = min / 60;
  if (horas <= 23) return textoDoQuandoN("Ativa há {n} h", horas);
  const std::int64_t dias = horas / 24;
  if (dias == 1) return t("Ativa há 1 dia");
  return textoDoQuandoN("Ativa há {n} dias", dias);
}

std::string quandoDaRotina(const RotinaDaDazudir& rotina) {
  const auto& q = rotina.quando.json();
  const std::string freq = base::campo::formaDeTexto(q, "freq", "diaria");
  const std::string hora = base::campo::formaDeTexto(q, "hora", "08:00");
  if (freq == "horaria") return t("Toda hora");
  if (freq == "intervalo") {
    const std::int64_t minutos = base::campo::inteiro(q, "minutos").value_or(120);
    if (minutos % 60 != 0) return textoDoQuando("A cada {n} min", "{n}", base::campo::formaDeTexto(q, "minutos", "120"));
    return textoDoQuandoN("A cada {n} h", minutos / 60);
  }
  if (freq == "semanal") {
    std::int64_t dia = base::campo::inteiro(q, "dia_semana").value_or(1) % 7;
    if (dia < 0) dia += 7;
    std::string texto = textoDoQuando("Toda {dia} às {hora}", "{dia}", t(kDiasDoQuando[dia]));
    const auto p = texto.find("{hora}");
    if (p != std::string::npos) texto.replace(p, 6, hora);
    return texto;
  }
  if (freq == "uma_vez") return textoDoQuando("Uma vez às {hora}", "{hora}", hora);
  return textoDoQuando("Todo dia às {hora}", "{hora}", hora);
}

} // namespace zerezi
