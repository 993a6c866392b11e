#include "app/perfil/regras_do_perfil.hpp"

#include <glib.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"

namespace zerezi::perfil {

namespace campo = base::campo;
using nlohmann::json;

namespace {

std::string bolinhas(int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += "\u2022";
  return r;
}

} // namespace

std::string chaveMascarada(const std::string& chave) {
  const std::string valida = base::utf8Leniente(chave);
  const glong n = g_utf8_strlen(valida.c_str(), -1);
  if (n < 12) return bolinhas(12);
  const char* inicio = valida.c_str();
  const char* fimDoComeco = g_utf8_offset_to_pointer(inicio, 7);
  const char* comecoDoFim = g_utf8_offset_to_pointer(inicio, n - 4);
  return std::string(inicio, fimDoComeco) + bolinhas(12) + std::string(comecoDoFim);
}

Barra barraDeUso(std::int64_t usado, std::int64_t limite) {
  Barra b;
  if (limite > 0) {
    b.fracao = static_cast<double>(usado) / static_cast<double>(limite);
    if (b.fracao < 0) b.fracao = 0;
    if (b.fracao > 1) b.fracao = 1;
  }
  b.porcento = static_cast<int>(std::round(b.fracao * 100));
  b.alta = b.porcento >= 80;
  return b;
}

std::string tempoOnline(const json& atividade) {
  std::int64_t s = 0;
  if (auto n = campo::numero(atividade, "segundos_online"); n && std::isfinite(*n) && *n > 0) s = std::int64_t(*n);
  const std::int64_t h = s / 3600;
  const std::int64_t m = (s % 3600) / 60;
  if (h < 1) return std::to_string(m) + "min";
  return std::to_string(h) + "h " + std::to_string(m) + "min";
}

std::vector<std::string> nomesDaAtividade(const json& atividade, const char* lista, const char* membro,
                                          std::size_t maximo) {
  std::vector<std::string> r;
  const json* l = atividade.is_object() ? campo::membro(atividade, lista) : nullptr;
  if (!l || !l->is_array()) return r;
  for (std::size_t i = 0; i < l->size() && i < maximo; ++i) {
    const json& e = (*l)[i];
    if (!e.is_object()) continue;
    r.push_back(campo::formaDeTexto(e, membro));
  }
  return r;
}

std::string juntar(const std::vector<std::string>& partes, const std::string& separador) {
  std::string r;
  for (std::size_t i = 0; i < partes.size(); ++i) r += (i ? separador : "") + partes[i];
  return r;
}

std::string quando(std::int64_t ms, std::int64_t agoraMs) {
  if (ms == 0) return t("nunca");
  const std::int64_t d = agoraMs - ms;
  if (d < 60'000) return t("agora");
  if (d < 3'600'000) return base::aparar(std::string(t("há")) + " " + std::to_string(d / 60'000) + " min");
  if (d < 86'400'000) return base::aparar(std::string(t("há")) + " " + std::to_string(d / 3'600'000) + " h");
  const std::time_t seg = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&seg, &local);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d %02d:%02d", local.tm_mday, local.tm_mon + 1, local.tm_hour,
                local.tm_min);
  return buf;
}

std::string subtituloDosAparelhos(std::optional<std::int64_t> total) {
  const std::string texto = t("Onde a sua conta está sendo usada");
  if (!total) return texto;
  return std::to_string(*total) + " \u00B7 " + texto;
}

std::string subtituloDaMemoria(bool ativa, std::int64_t lembrancas) {
  if (!ativa) return t("desligada");
  return std::to_string(lembrancas) + " " + t(lembrancas == 1 ? "lembrança sobre você" : "lembranças sobre você");
}

std::string subtituloDosProvedores(std::size_t provedores) {
  return std::to_string(provedores) + " " + t(provedores == 1 ? "configurado" : "configurados");
}

std::string subtituloDoTempoReal(TempoReal tempoReal) {
  if (!tempoReal.ligado) return t("desligado — só sincroniza quando você pedir");
  return t(tempoReal.aoVivo ? "ligado — o que muda na conta aparece aqui na hora" : "ligado — conectando...");
}

std::string progressoDaSync(int baixadas, int conferidas, int aConferir) {
  if (baixadas >= 1)
    return std::string(t("Baixando")) + "... " + std::to_string(baixadas) + " " +
           t(baixadas == 1 ? "conversa" : "conversas");
  if (conferidas >= 1)
    return std::string(t("Conferindo histórico")) + "... " + std::to_string(conferidas) + "/" +
           std::to_string(aConferir < 1 ? 1 : aConferir);
  return std::string(t("Conectando histórico")) + "...";
}

std::string avisoDaSync(int baixadas) {
  if (baixadas == 0) return t("Tudo já estava atualizado.");
  return std::to_string(baixadas) + " " + t(baixadas == 1 ? "conversa baixada" : "conversas baixadas") + ".";
}

std::uint32_t corDoRotulo(const std::string& cor) {
  std::string s = cor;
  if (auto p = s.find('#'); p != std::string::npos) s.erase(p, 1);
  if (s.size() != 6) return kTurquesa;
  std::uint32_t v = 0;
  for (char c : s) {
    const int d = g_ascii_xdigit_value(c);
    if (d < 0) return kTurquesa;
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  return v;
}

std::string marcadorDaConta(const std::string& dono, bool carregada) {
  return dono + "|" + (carregada ? "true" : "false");
}

std::string nomeExibido(const ZuAccount* conta, const std::string& nomeLocal) {
  if (conta && !conta->nome.empty()) return conta->nome;
  if (!nomeLocal.empty()) return nomeLocal;
  return t("Você");
}

std::string rotuloDoPlano(const ZuAccount& conta) {
  const json bruto = json::parse(conta.bruto, nullptr, false);
  if (bruto.is_object())
    if (const json* r = campo::membro(bruto, "plan_label"); r && !r->is_null()) return campo::comoTexto(*r);
  return conta.plan;
}

std::optional<std::string> emailDoGoogle(const json& estado) {
  if (!estado.is_object()) return std::nullopt;
  const std::string email = base::aparar(campo::formaDeTexto(estado, "email"));
  if (!campo::booleano(estado, "conectado", false) || email.empty()) return std::nullopt;
  return email;
}

} // namespace zerezi::perfil
