#include "ui/admin_account_sheet/registros_regras.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <ctime>

#include "base/texto.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"

namespace zerezi::registros {

using nlohmann::json;

std::string texto(const json& linha, const char* chave) {
  if (!linha.is_object()) return {};
  auto it = linha.find(chave);
  if (it == linha.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::int64_t inteiro(const json& valor, std::int64_t padrao) {
  if (valor.is_number_integer()) return valor.get<std::int64_t>();
  if (valor.is_number()) {
    const double d = valor.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 9e18) return padrao;
    return static_cast<std::int64_t>(std::trunc(d));
  }
  if (valor.is_string()) {
    const std::string s = base::aparar(valor.get<std::string>());
    std::int64_t n = 0;
    const char* fim = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), fim, n);
    if (ec == std::errc() && p == fim && !s.empty()) return n;
  }
  return padrao;
}

std::int64_t segundos(const json& linha, const char* chave) {
  if (!linha.is_object()) return 0;
  auto it = linha.find(chave);
  if (it == linha.end() || !it->is_number()) return 0;
  return inteiro(*it, 0);
}

std::string numero(const json& valor) {
  return formatos::formatarNumero(static_cast<double>(inteiro(valor, 0)));
}

std::vector<json> mapas(const json& valor) {
  std::vector<json> saida;
  if (!valor.is_array()) return saida;
  for (const json& v : valor)
    if (v.is_object()) saida.push_back(v);
  return saida;
}

std::string data(std::int64_t s) { return formatos::formatarDataEpoch(s, {.incluirHora = true}); }

std::string quando(std::int64_t s, std::optional<std::int64_t> agora) {
  if (s < 1) return "—";
  const std::int64_t agoraS = agora ? *agora : static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t idade = agoraS - s;
  if (idade < 60) return t("agora");
  if (idade < 3600) return std::to_string(idade / 60) + " min";
  if (idade < 86400) return std::to_string(idade / 3600) + " h";
  if (idade < 30 * 86400) return std::to_string(idade / 86400) + " d";
  const std::string completa = data(s);
  const auto ponto = completa.find(" · ");
  return ponto == std::string::npos ? completa : completa.substr(0, ponto);
}

Aparencia estadoDaFatura(const std::string& status) {
  if (status == "paid") return {t("Paga"), kVerde, {}};
  if (status == "expired") return {t("Vencida"), kCorDeErro, {}};
  if (status == "canceled" || status == "cancelled") return {t("Cancelada"), kCorDeErro, {}};
  if (status == "refunded") return {t("Estornada"), kCorTerciaria, {}};
  return {t("Pendente"), kAmbar, {}};
}

Aparencia visualDoHistorico(const std::string& categoria) {
  if (categoria == "presente") return {t("Presente"), "#7C3AED", "package-x-generic-symbolic"};
  if (categoria == "aviso") return {t("Aviso"), "#2563EB", "preferences-system-notifications-symbolic"};
  if (categoria == "seguranca") return {t("Segurança"), "#0F766E", "security-high-symbolic"};
  if (categoria == "assinatura") return {t("Assinatura"), kAmbar, "starred-symbolic"};
  if (categoria == "cobranca") return {t("Cobrança"), kAmbar, "x-office-document-symbolic"};
  return {t("Conta"), kCorPrimaria, "avatar-default-symbolic"};
}

std::string corDoEstadoDoHistorico(const std::string& estado) {
  gchar* minusculo = g_utf8_strdown(estado.c_str(), -1);
  const std::string e = minusculo ? minusculo : "";
  g_free(minusculo);
  auto tem = [&](std::initializer_list<const char*> partes) {
    return std::any_of(partes.begin(), partes.end(), [&](const char* p) { return e.find(p) != std::string::npos; });
  };
  if (tem({"vencid", "cancelad", "expirad", "estorn"})) return kCorDeErro;
  if (tem({"aguard", "não lido"})) return kAmbar;
  if (tem({"pago", "aplicado", "concluído", "lido", "ativa"})) return kVerde;
  return kCorApagada;
}

std::string idCurto(const std::string& id) {
  // Cut by characters, not bytes, so a multi-byte id never ends mid-character.
  if (g_utf8_strlen(id.c_str(), -1) <= 10) return id;
  const char* fim = g_utf8_offset_to_pointer(id.c_str(), 10);
  return std::string(id.c_str(), fim);
}

namespace {

std::int64_t centavos(const json& linha) {
  if (!linha.is_object()) return 0;
  auto it = linha.find("valor_centavos");
  return it == linha.end() || !it->is_number() ? 0 : inteiro(*it, 0);
}

} // namespace

std::string textoDoRecibo(const json& recibo, const std::string& moeda) {
  // What the receipt leaves out reads "—", as on the dialog's lines.
  auto campo = [&](const char* chave) {
    std::string v = texto(recibo, chave);
    return v.empty() ? std::string("—") : v;
  };
  const std::string valor = formatos::formatarDinheiro(centavos(recibo), {.moeda = moeda});
  return campo("produto") + " — " + campo("plano_nome") + "\n" + t("Comprovante") + " " + campo("numero") + "\n" +
         valor + " · " + campo("metodo") + "\n" + t("Pago em") + " " + data(segundos(recibo, "pago_em")) + "\n" +
         campo("emitente");
}

void aplicarResposta(Pagina& p, Tipo tipo, const json& resposta) {
  static const json vazio = json::object();
  static const json nada; // a missing member: null, never taken for an object
  auto membro = [&](const char* chave) -> const json& {
    if (!resposta.is_object()) return nada;
    auto it = resposta.find(chave);
    return it == resposta.end() ? nada : *it;
  };
  const json& paginacao = membro("paginacao").is_object() ? membro("paginacao") : vazio;
  p.linhas = mapas(membro("data"));
  switch (tipo) {
  case Tipo::conversas:
    if (membro("resumo").is_object()) p.resumo = membro("resumo");
    break;
  case Tipo::faturas: {
    const std::string moeda = texto(resposta, "moeda");
    p.moeda = moeda.empty() ? "BRL" : moeda;
    p.assinatura = membro("assinatura").is_object() ? membro("assinatura") : json::object();
    [[fallthrough]];
  }
  case Tipo::historico:
    p.contagens = membro("contagens").is_object() ? membro("contagens") : json::object();
    break;
  }
  auto campo = [&](const char* chave) -> const json& {
    auto it = paginacao.find(chave);
    return it == paginacao.end() ? nada : *it;
  };
  p.pagina = static_cast<int>(std::clamp<std::int64_t>(inteiro(campo("pagina"), 1), 1, 1'000'000));
  p.paginas = static_cast<int>(std::clamp<std::int64_t>(inteiro(campo("paginas"), 1), 1, 1'000'000));
  p.total = std::max<std::int64_t>(0, inteiro(campo("total"), static_cast<std::int64_t>(p.linhas.size())));
}

} // namespace zerezi::registros
