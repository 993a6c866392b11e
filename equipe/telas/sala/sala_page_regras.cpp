#include "equipe/telas/sala/sala_page_regras.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "equipe/telas/pecas_da_equipe.hpp"
#include "equipe/telas/sala/comeco_do_canal.hpp"
#include "textos/idioma.hpp"

namespace zerezi::sala_page {

namespace sala_page_regras_detalhe {

bool branco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string aparar(const std::string& s) {
  std::size_t i = 0, f = s.size();
  while (i < f && branco(s[i])) ++i;
  while (f > i && branco(s[f - 1])) --f;
  return s.substr(i, f - i);
}

std::int64_t numero(const json& j, const char* chave, std::int64_t padrao = 0) {
  if (!j.is_object()) return padrao;
  auto it = j.find(chave);
  if (it == j.end()) return padrao;
  if (it->is_number_integer()) return it->get<std::int64_t>();
  if (it->is_number()) return static_cast<std::int64_t>(std::floor(it->get<double>()));
  if (it->is_string()) {
    try {
      return std::stoll(it->get<std::string>());
    } catch (...) {
      return padrao;
    }
  }
  return padrao;
}

std::string idDaPresenca(const json& p) {
  std::string id = textoDe(p, "user_id");
  if (id.empty() && p.is_object() && p.contains("user_id") && p["user_id"].is_number()) id = p["user_id"].dump();
  if (id.empty() && !(p.is_object() && p.contains("user_id"))) id = textoDe(p, "id");
  return id;
}

std::string juntar(const std::vector<std::string>& partes, const char* sep) {
  std::string r;
  for (const auto& s : partes) {
    if (!r.empty()) r += sep;
    r += s;
  }
  return r;
}

std::string idComoTexto(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  return {};
}

} // namespace sala_page_regras_detalhe

using namespace sala_page_regras_detalhe;

std::string primeiraPalavra(const std::string& nome) {
  const auto p = nome.find(' ');
  return p == std::string::npos ? nome : nome.substr(0, p);
}

std::string textoDe(const json& j, const char* chave) {
  if (!j.is_object()) return {};
  auto it = j.find(chave);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool verdadeiro(const json& j, const char* chave) {
  if (!j.is_object()) return false;
  auto it = j.find(chave);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

std::vector<const json*> mensagensDaLinha(const std::vector<const json*>& doServico,
                                          const std::vector<const json*>& pendentes) {
  std::vector<const json*> linha;
  std::set<std::string> naFila;
  linha.reserve(doServico.size() + pendentes.size());
  for (const json* m : doServico) {
    if (textoDe(*m, "estado") == "na_fila")
      naFila.insert(textoDe(*m, "id"));
    else
      linha.push_back(m);
  }
  // Each order read once: a comparison that looks it up in both maps makes
  // the sort the dearest part of a redraw in a long room.
  std::vector<std::pair<std::int64_t, const json*>> porOrdem;
  porOrdem.reserve(linha.size());
  for (const json* m : linha) porOrdem.emplace_back(numero(*m, "ordem"), m);
  std::stable_sort(porOrdem.begin(), porOrdem.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < porOrdem.size(); ++i) linha[i] = porOrdem[i].second;
  for (const json* m : pendentes)
    if (!naFila.count(textoDe(*m, "id"))) linha.push_back(m);
  return linha;
}

const json* ultimaFixada(const std::vector<const json*>& linha) {
  for (auto it = linha.rbegin(); it != linha.rend(); ++it) {
    const json& m = **it;
    if (verdadeiro(m, "apagada")) continue;
    if (m.contains("extra") && verdadeiro(m["extra"], "fixada")) return *it;
  }
  return nullptr;
}

const json* ultimaMinha(const std::vector<const json*>& linha, const std::string& eu) {
  if (eu.empty()) return nullptr;
  for (auto it = linha.rbegin(); it != linha.rend(); ++it)
    if (textoDe(**it, "autor_id") == eu) return *it;
  return nullptr;
}

std::vector<ItemDaConversa> itensDaLinha(const std::vector<const json*>& linha, const std::string& eu) {
  std::vector<ItemDaConversa> itens;
  itens.reserve(linha.size());
  for (const json* m : linha) {
    ItemDaConversa i;
    i.id = textoDe(*m, "id");
    const std::string autor = textoDe(*m, "autor_id");
    i.autor = textoDe(*m, "tipo") == "ia" ? std::string("ia") : autor;
    i.quando = numero(*m, "criada_em");
    i.minha = !eu.empty() && autor == eu;
    i.sistema = textoDe(*m, "tipo") == "sistema";
    itens.push_back(std::move(i));
  }
  return itens;
}

std::vector<std::string> outrosDaSala(const json& sala, const std::string& eu) {
  std::vector<std::string> r;
  if (!sala.is_object() || !sala.contains("membros") || !sala["membros"].is_array()) return r;
  for (const auto& m : sala["membros"]) {
    const std::string id = idComoTexto(m);
    if (id.empty() || id == eu || id == "ia") continue;
    r.push_back(id);
  }
  return r;
}

std::vector<json> vistoPor(const json* mensagem, const std::vector<std::string>& outros,
                           const std::map<std::string, json>& leituras,
                           const std::map<std::string, std::int64_t>& vistas, const json& sala,
                           const std::vector<json>& membros) {
  std::vector<json> r;
  if (!mensagem || verdadeiro(*mensagem, "_local")) return r;
  const std::int64_t ordem = numero(*mensagem, "ordem");
  for (const auto& id : outros) {
    std::int64_t visto = 0;
    auto l = leituras.find(id);
    if (l != leituras.end() && l->second.is_object() && l->second.contains("vista") && !l->second["vista"].is_null())
      visto = numero(l->second, "vista");
    else if (auto v = vistas.find(id); v != vistas.end())
      visto = v->second;
    if (visto < ordem) continue;
    json pessoa;
    if (sala.is_object() && sala.contains("pessoas") && sala["pessoas"].is_array())
      for (const auto& p : sala["pessoas"])
        if (p.is_object() && p.contains("id") && idComoTexto(p["id"]) == id) {
          pessoa = {{"id", id}, {"nome", textoDe(p, "nome")}, {"foto", textoDe(p, "foto")}};
          break;
        }
    if (pessoa.is_null())
      for (const auto& m : membros)
        if (m.is_object() && m.contains("user_id") && idComoTexto(m["user_id"]) == id) {
          pessoa = {{"id", id}, {"nome", textoDe(m, "nome")}, {"foto", textoDe(m, "foto")}};
          break;
        }
    if (!pessoa.is_null()) r.push_back(std::move(pessoa));
  }
  return r;
}

bool iaAoVivo(const std::vector<const json*>& doServico, const std::vector<json>& presenca) {
  for (const json* m : doServico) {
    const std::string estado = textoDe(*m, "estado");
    if (textoDe(*m, "tipo") == "ia" && (estado == "pensando" || estado == "escrevendo")) return true;
  }
  for (const auto& p : presenca)
    if (idDaPresenca(p) == "ia" && verdadeiro(p, "digitando")) return true;
  return false;
}

AtividadeAoVivo atividadeAoVivo(const std::vector<const json*>& doServico, const std::vector<json>& presenca,
                                const std::string& eu) {
  std::vector<std::string> gravando;
  for (const auto& p : presenca)
    if (verdadeiro(p, "digitando") && textoDe(p, "estado") == "gravando")
      gravando.push_back(primeiraPalavra(textoDe(p, "nome")));
  if (!gravando.empty()) return {juntar(gravando, ", ") + " " + t("gravando áudio…"), false};
  if (iaAoVivo(doServico, presenca)) {
    for (const json* m : doServico)
      if (textoDe(*m, "tipo") == "ia" && textoDe(*m, "estado") == "escrevendo" && !textoDe(*m, "texto").empty())
        return {t("IA escrevendo…"), true};
    return {t("IA pensando…"), true};
  }
  std::vector<std::string> digitando;
  for (const auto& p : presenca) {
    if (!verdadeiro(p, "digitando") || idDaPresenca(p) == eu) continue;
    std::string w = primeiraPalavra(textoDe(p, "nome"));
    if (!w.empty()) digitando.push_back(std::move(w));
  }
  if (digitando.empty()) return {};
  return {juntar(digitando, ", ") + " " + t("digitando…"), false};
}

std::string quemEsta(const json& sala, const std::vector<json>& presenca, const std::string& eu,
                     const std::string& atividade, std::int64_t agora) {
  if (!atividade.empty()) return atividade;
  auto nomesDe = [&](const char* chave) {
    std::vector<std::string> r;
    for (const auto& p : presenca)
      if (verdadeiro(p, chave)) r.push_back(primeiraPalavra(textoDe(p, "nome")));
    return r;
  };
  if (auto d = nomesDe("digitando"); !d.empty()) return juntar(d, ", ") + " " + t("digitando…");
  const auto vendo = nomesDe("vendo");
  const std::string tipo = textoDe(sala, "tipo");
  if (tipo == "direta") {
    if (!sala.is_object() || !sala.contains("contato") || !sala["contato"].is_object()) return {};
    const json& contato = sala["contato"];
    if (verdadeiro(contato, "online") || !vendo.empty()) return t("online");
    const std::int64_t visto = numero(contato, "visto_em");
    if (visto < 1) return {};
    return textoDoVistoPorUltimo(visto, agora);
  }
  if (!vendo.empty()) return juntar(vendo, ", ") + " " + t("vendo agora");
  if (tipo == "grupo" || verdadeiro(sala, "pessoal")) {
    std::vector<std::string> outros;
    if (sala.contains("pessoas") && sala["pessoas"].is_array())
      for (const auto& p : sala["pessoas"])
        if (p.is_object() && idComoTexto(p.value("id", json())) != eu) outros.push_back(primeiraPalavra(textoDe(p, "nome")));
    if (outros.empty()) return {};
    return juntar(outros, ", ") + ", " + t("você");
  }
  return {};
}

std::string tituloDaSala(const json& sala) {
  const std::string nome = textoDe(sala, "nome");
  if (textoDe(sala, "tipo") == "canal") return "# " + nomeSemPrefixoDoCanal(nome);
  return nome;
}

std::string subtituloDaSala(const json& sala, const std::string& quem) {
  if (!quem.empty()) return quem;
  if (textoDe(sala, "tipo") != "canal") return {};
  std::vector<std::string> partes;
  if (sala.is_object() && sala.contains("total_pessoas") && sala["total_pessoas"].is_number())
    partes.push_back(std::to_string(numero(sala, "total_pessoas")) + " " + t("Membros"));
  const std::string descricao = aparar(textoDe(sala, "descricao"));
  if (!descricao.empty()) partes.push_back(descricao);
  return juntar(partes, " · ");
}

TipoDaConversa tipoNoTopo(const json& sala) {
  return verdadeiro(sala, "pessoal") || textoDe(sala, "tipo") == "grupo" ? TipoDaConversa::grupo
                                                                         : TipoDaConversa::equipe;
}

int larguraDoPainel(int largura) {
  return std::clamp(static_cast<int>(std::lround(largura * 0.34)), 320, 400);
}

} // namespace zerezi::sala_page
