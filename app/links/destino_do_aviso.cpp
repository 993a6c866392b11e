#include "app/links/destino_do_aviso.hpp"

#include <map>

#include "app/links/link_analisado.hpp"
#include "base/regex.hpp"

namespace zerezi::push {
namespace {

// Patterns are few and fixed: each is compiled once.
bool casa(const char* padrao, const std::string& texto) {
  static std::map<std::string_view, base::Regex> compilados;
  auto it = compilados.find(padrao);
  if (it == compilados.end()) it = compilados.emplace(padrao, base::Regex(padrao)).first;
  return it->second.testar(texto);
}

std::optional<DestinoDoAviso> destino(TipoDeDestino tipo) {
  DestinoDoAviso d;
  d.tipo = tipo;
  return d;
}

std::optional<DestinoDoAviso> daEquipe(const std::vector<std::string>& s) {
  auto d = destino(TipoDeDestino::equipe);
  if (s.empty()) return d;
  if (s.size() == 2 && s[0] == "convite" && casa(R"(^[A-Za-z0-9_\-]{16,64}$)", s[1])) {
    d->convite = s[1];
    return d;
  }
  if (!casa("^[0-9a-f]{32}$", s[0])) return std::nullopt;
  d->equipeId = s[0];
  if (s.size() == 3 && s[1] == "sala" && casa("^[0-9a-f]{32}$", s[2])) d->salaId = s[2];
  return d;
}

std::optional<DestinoDoAviso> dasMensagens(const LinkAnalisado& l) {
  const auto& s = l.segmentos;
  auto d = destino(TipoDeDestino::mensagens);
  if (s.empty()) return d;
  if (s.size() != 2 || !casa(R"(^[a-z]{2,20}:[A-Za-z0-9_.\-]{1,80}$)", s[0]) ||
      !casa(R"(^[A-Za-z0-9_.@+\-]{1,80}$)", s[1]))
    return std::nullopt;
  d->contaDaMensagem = s[0];
  d->conversaDaMensagem = s[1];
  auto acao = l.parametro("acao");
  if (acao == "assumir" || acao == "responder") d->acao = acao;
  return d;
}

} // namespace

std::optional<DestinoDoAviso> destinoDoLink(std::string_view link) {
  auto l = analisarLink(link);
  if (!l || l->esquema != "zerezi") return std::nullopt;
  const auto& s = l->segmentos;
  std::optional<std::string> aba;
  if (auto a = l->parametros.find("aba"); a != l->parametros.end() && casa("^[a-z]{1,20}$", a->second))
    aba = a->second;

  const auto& host = l->host;
  if (host == "dazudir") {
    if (s.size() != 1 || !casa("^[A-Za-z0-9_-]{1,100}$", s[0])) return std::nullopt;
    auto d = destino(TipoDeDestino::dazudir);
    d->dazudirId = s[0];
    return d;
  }
  if (host == "avisos") return destino(TipoDeDestino::avisos);
  if (host == "creditos") return destino(TipoDeDestino::creditos);
  if (host == "atualizar") return destino(TipoDeDestino::atualizar);
  if (host == "tarefas") {
    auto d = destino(TipoDeDestino::tarefas);
    d->aba = aba;
    return d;
  }
  if (host == "equipe") return daEquipe(s);
  if (host == "conexao") {
    if (l->parametro("provedor") == "whatsapp" && l->parametro("status") == "success")
      return destino(TipoDeDestino::mensagens);
    return std::nullopt;
  }
  if (host == "whatsapp") {
    if (s.empty()) return destino(TipoDeDestino::mensagens);
    if (s.size() != 1 || !casa("^[0-9]{6,15}$", s[0])) return std::nullopt;
    auto d = destino(TipoDeDestino::mensagens);
    d->conversaDaMensagem = s[0];
    return d;
  }
  if (host == "mensagens") return dasMensagens(*l);
  if (host == "conversa") {
    if (s.empty() || !ehUuid(s[0])) return std::nullopt;
    auto d = destino(TipoDeDestino::conversa);
    d->conversaId = s[0];
    d->aba = aba;
    return d;
  }
  return std::nullopt;
}

} // namespace zerezi::push
