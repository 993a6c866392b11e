#include "llm/certificacao/certificacao_de_modelo.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include <gio/gio.h>

#include "base/texto.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/certificacao/certificacao_privado.hpp"

namespace zerezi {

using certificacao::comoTexto;
using certificacao::Json;

namespace {

std::string runtimeDoAmbiente(const ProviderProfile& perfil) {
  if (perfil.usaContaOficial()) return perfil.runtimeId;
  return std::string(nomeDoValor(perfil.kind));
}

std::string quandoEmTexto(std::chrono::system_clock::time_point t) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
  std::time_t s = static_cast<std::time_t>(ms / 1000);
  int resto = static_cast<int>(ms % 1000);
  if (resto < 0) {
    resto += 1000;
    --s;
  }
  std::tm tm{};
  gmtime_r(&s, &tm);
  char b[64];
  std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, resto);
  return b;
}

std::optional<std::chrono::system_clock::time_point> quandoDoTexto(const std::string& texto) {
  if (texto.empty()) return std::nullopt;
  GTimeZone* utc = g_time_zone_new_utc();
  GDateTime* d = g_date_time_new_from_iso8601(texto.c_str(), utc);
  g_time_zone_unref(utc);
  if (!d) return std::nullopt;
  const std::int64_t us = g_date_time_to_unix(d) * 1000000 + g_date_time_get_microsecond(d);
  g_date_time_unref(d);
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::microseconds(us)));
}

ProvasCode lerProvas(const Json& provas) {
  ProvasCode r;
  if (!provas.is_object()) return r;
  for (ProvaCode p : kProvasCode) {
    const auto it = provas.find(std::string(nomeDoValor(p)));
    if (it == provas.end() || !it->is_object()) continue;
    r.registrar(p, ResultadoProvaCode{base::campo::booleano(*it, "aprovado", false),
                                      base::campo::formaDeTexto(*it, "detalhe")});
  }
  return r;
}

} // namespace

// ---- names and records ----

std::string_view nomeDoValor(ProvaCode prova) {
  switch (prova) {
  case ProvaCode::ferramentas:
    return "ferramentas";
  case ProvaCode::streaming:
    return "streaming";
  case ProvaCode::cancelamento:
    return "cancelamento";
  case ProvaCode::contextoLongo:
    return "contextoLongo";
  case ProvaCode::timeout:
    return "timeout";
  case ProvaCode::retomada:
    return "retomada";
  }
  return "";
}

std::string_view nomeDoValor(EstadoCertificacaoCode estado) {
  switch (estado) {
  case EstadoCertificacaoCode::desconhecido:
    return "desconhecido";
  case EstadoCertificacaoCode::declarado:
    return "declarado";
  case EstadoCertificacaoCode::aprovado:
    return "aprovado";
  case EstadoCertificacaoCode::reprovado:
    return "reprovado";
  }
  return "";
}

ValorJson ResultadoProvaCode::toJson() const {
  Json j = Json::object();
  j["aprovado"] = aprovado;
  j["detalhe"] = detalhe;
  return ValorJson(std::move(j));
}

void ProvasCode::registrar(ProvaCode prova, ResultadoProvaCode resultado) {
  for (auto& [p, r] : itens_) {
    if (p == prova) {
      r = std::move(resultado);
      return;
    }
  }
  itens_.emplace_back(prova, std::move(resultado));
}

const ResultadoProvaCode* ProvasCode::de(ProvaCode prova) const {
  for (const auto& [p, r] : itens_) {
    if (p == prova) return &r;
  }
  return nullptr;
}

bool ProvasCode::todasAprovadas() const {
  return std::all_of(std::begin(kProvasCode), std::end(kProvasCode), [this](ProvaCode p) {
    const auto* r = de(p);
    return r && r->aprovado;
  });
}

// ---- signature, context, record, evaluation ----

std::string CertificacaoDeModelo::assinaturaAmbiente(const std::string& modelo, const ProviderProfile& perfil,
                                                     const std::string& versaoRuntime) {
  Json j = Json::object();
  j["contrato"] = 1;
  j["provedor"] = perfil.id();
  j["preset"] = perfil.presetId.value_or("");
  j["tipo"] = std::string(nomeDoValor(perfil.kind));
  j["modelo"] = base::aparar(modelo);
  j["runtime"] = perfil.usaContaOficial() ? perfil.runtimeId : std::string("http");
  j["versao_runtime"] = base::aparar(versaoRuntime);
  j["sistema"] = "linux";
  j["endpoint"] = base::minusculas(base::aparar(perfil.baseUrl));
  return certificacao::sha256Hex(j.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<std::int64_t> CertificacaoDeModelo::_limiteContextoConfigurado(const ProviderProfile& perfil,
                                                                             const std::string& modelo) {
  const Json& info = perfil.modelInfo.json();
  if (!info.is_object()) return std::nullopt;
  const auto entrada = info.find(modelo);
  if (entrada == info.end() || !entrada->is_object()) return std::nullopt;
  for (const char* chave : {"context_window", "context_length"}) {
    const auto v = entrada->find(chave);
    if (v == entrada->end()) continue;
    // A real number such as 131072.0 reads "131072.0" and does not count.
    const auto n = certificacao::inteiroDoTexto(comoTexto(*v));
    if (n && *n > 0) return n;
  }
  return std::nullopt;
}

std::int64_t CertificacaoDeModelo::_orcamentoDoContexto(std::int64_t limite) {
  std::int64_t reserva = limite / 8;
  reserva = std::max<std::int64_t>(reserva, 8192);
  reserva = std::min<std::int64_t>(reserva, limite / 2);
  return limite - reserva;
}

std::string CertificacaoDeModelo::_contextoParaLimite(std::int64_t limite, const std::string& marcador) {
  const auto orcamento = static_cast<std::size_t>(std::max<std::int64_t>(0, _orcamentoDoContexto(limite)));
  const std::string cauda = "\nMARCADOR_FINAL=" + marcador;
  std::string t;
  t.reserve(orcamento);
  t += "JANELA_MINIMA_COMPROVADA=65536; LIMITE_CERTIFICADO=" + std::to_string(limite) +
       "; ORCAMENTO_ASCII_CONSERVADOR=" + std::to_string(orcamento) + "\n";
  const std::size_t alvo = orcamento > cauda.size() ? orcamento - cauda.size() : 0;
  constexpr std::uint64_t kMascara = 2147483647;
  std::uint64_t x = 324508639;
  while (t.size() < alvo) {
    x ^= (x << 13) & kMascara;
    x ^= x >> 17;
    x ^= (x << 5) & kMascara;
    std::string pedaco = certificacao::emBase36(x);
    if (pedaco.size() < 7) pedaco.insert(0, 7 - pedaco.size(), '0');
    t.append(pedaco, 0, std::min<std::size_t>(pedaco.size(), alvo - t.size()));
  }
  t += cauda;
  return t;
}

std::string CertificacaoDeModelo::_novoMarcador() {
  const auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  return "zerezi-" + certificacao::emBase36(static_cast<std::uint64_t>(us));
}

std::string CertificacaoDeModelo::_lerSeExiste(const std::string& arquivo) {
  gchar* conteudo = nullptr;
  gsize tamanho = 0;
  if (!g_file_get_contents(arquivo.c_str(), &conteudo, &tamanho, nullptr)) return {};
  std::string r(conteudo, tamanho);
  g_free(conteudo);
  return r;
}

CertificacaoCode CertificacaoDeModelo::_gravar(ProviderProfile& perfil, const std::string& modelo,
                                               EstadoCertificacaoCode estado, const std::string& motivo,
                                               const std::string& assinatura, const ProvasCode& provas,
                                               const std::string& versaoRuntime) {
  // Stored with milliseconds; the returned time is the stored one.
  const auto quando = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());

  Json registro = Json::object();
  registro["estado"] = std::string(nomeDoValor(estado));
  registro["motivo"] = motivo;
  registro["quando"] = quandoEmTexto(quando);
  if (!assinatura.empty()) {
    registro["assinatura_ambiente"] = assinatura;
    Json ambiente = Json::object();
    ambiente["contrato"] = 1;
    ambiente["sistema"] = "linux";
    ambiente["runtime"] = runtimeDoAmbiente(perfil);
    const std::string versao = base::aparar(versaoRuntime);
    if (!versao.empty()) ambiente["versao_runtime"] = versao;
    registro["ambiente"] = std::move(ambiente);
  }
  if (!provas.vazio()) {
    Json p = Json::object();
    for (const auto& [prova, resultado] : provas.itens())
      p[std::string(nomeDoValor(prova))] = resultado.toJson().json();
    registro["provas"] = std::move(p);
  }

  Json info = perfil.modelInfo.json().is_object() ? perfil.modelInfo.json() : Json::object();
  Json entrada = Json::object();
  if (const auto it = info.find(modelo); it != info.end() && it->is_object()) entrada = *it;
  entrada[std::string(kChaveDoRegistro)] = std::move(registro);
  info[modelo] = std::move(entrada);
  perfil.modelInfo = ValorJson(std::move(info));

  return CertificacaoCode{estado, motivo, quando, provas};
}

CertificacaoCode CertificacaoDeModelo::avaliar(const ProviderProfile& perfil, const std::string& modelo,
                                               const std::string& assinatura) {
  static const Json kVazio = Json::object();
  const Json& info = perfil.modelInfo.json();
  const Json* entrada = &kVazio;
  if (info.is_object()) {
    if (const auto it = info.find(modelo); it != info.end() && it->is_object()) entrada = &*it;
  }

  if (const auto reg = entrada->find(std::string(kChaveDoRegistro)); reg != entrada->end() && reg->is_object()) {
    const std::string estado = base::campo::formaDeTexto(*reg, "estado");
    const auto quando = quandoDoTexto(base::campo::formaDeTexto(*reg, "quando"));
    const auto p = reg->find("provas");
    ProvasCode provas = p == reg->end() ? ProvasCode() : lerProvas(*p);
    if (estado == "aprovado") {
      if (!provas.todasAprovadas()) {
        return {EstadoCertificacaoCode::declarado, "A aprovação antiga não contém as seis provas exigidas.", quando,
                std::move(provas)};
      }
      if (!assinatura.empty() && assinatura != base::campo::formaDeTexto(*reg, "assinatura_ambiente")) {
        return {EstadoCertificacaoCode::declarado, "A homologação pertence a outro ambiente ou versão do cliente.",
                quando, std::move(provas)};
      }
      return {EstadoCertificacaoCode::aprovado, "Matriz Code completa comprovada neste ambiente.", quando,
              std::move(provas)};
    }
    if (estado == "reprovado") {
      const auto m = reg->find("motivo");
      std::string motivo =
          m == reg->end() || m->is_null() ? std::string("A sonda não recebeu tool calling.") : comoTexto(*m);
      return {EstadoCertificacaoCode::reprovado, std::move(motivo), quando, std::move(provas)};
    }
  }

  const auto tools = entrada->find("tools");
  if (tools != entrada->end() && tools->is_boolean()) {
    if (!tools->get<bool>()) {
      return {EstadoCertificacaoCode::reprovado, "O provedor declarou que este modelo não usa ferramentas.", {}, {}};
    }
    return {EstadoCertificacaoCode::declarado, "O servidor declarou ferramentas, mas a sonda ainda não rodou.", {}, {}};
  }
  return {EstadoCertificacaoCode::desconhecido, "Ainda não foi comprovado que este modelo chama ferramentas.", {}, {}};
}

} // namespace zerezi
