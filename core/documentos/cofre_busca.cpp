// The vault's search and folder listing, and the text steps they share.
#include <glib.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/documentos/cofre_obsidian.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kMaxNotasNaBusca = 4000;
constexpr std::size_t kMaxLinhasNaLista = 300;

std::u32string paraU32(std::string_view s) {
  const std::string limpo = base::utf8Leniente(s);
  glong n = 0;
  gunichar* u = g_utf8_to_ucs4_fast(limpo.c_str(), static_cast<glong>(limpo.size()), &n);
  std::u32string r(reinterpret_cast<const char32_t*>(u), static_cast<std::size_t>(n));
  g_free(u);
  return r;
}

std::string deU32(const std::u32string& u) {
  gchar* s = g_ucs4_to_utf8(reinterpret_cast<const gunichar*>(u.data()), static_cast<glong>(u.size()), nullptr, nullptr,
                            nullptr);
  std::string r = s ? s : "";
  g_free(s);
  return r;
}

// One character for one, so positions in the normal form are positions in the text.
char32_t normalDoCaractere(char32_t c) {
  static const std::u32string de = U"áàâãäéèêëíìîïóòôõöúùûüçñ";
  static const std::u32string para = U"aaaaaeeeeiiiiooooouuuucn";
  c = static_cast<char32_t>(g_unichar_tolower(static_cast<gunichar>(c)));
  const auto i = de.find(c);
  return i == std::u32string::npos ? c : para[i];
}

std::u32string normalU32(std::u32string u) {
  for (auto& c : u) c = normalDoCaractere(c);
  return u;
}

// Every run of white space one blank, and trimmed.
std::u32string umBrancoSo(const std::u32string& u) {
  std::u32string r;
  bool branco = false;
  for (char32_t c : u) {
    if (g_unichar_isspace(static_cast<gunichar>(c)) || c == U'\uFEFF') {
      branco = true;
      continue;
    }
    if (branco && !r.empty()) r.push_back(U' ');
    branco = false;
    r.push_back(c);
  }
  return r;
}

std::vector<std::string> palavrasDe(std::string_view consulta) {
  std::vector<std::string> r;
  std::u32string palavra;
  for (char32_t c : umBrancoSo(normalU32(paraU32(consulta))) + U" ") {
    if (c != U' ') {
      palavra.push_back(c);
      continue;
    }
    std::string p = deU32(palavra);
    if (base::comprimentoUtf16(p) >= 2) r.push_back(std::move(p));
    palavra.clear();
  }
  return r;
}

int ocorrencias(std::string_view texto, std::string_view palavra) {
  int n = 0;
  for (std::size_t i = texto.find(palavra); i != std::string_view::npos && n < 20;
       i = texto.find(palavra, i + palavra.size())) {
    ++n;
  }
  return n;
}

std::string escaparParaRegex(std::string_view s) {
  std::string r;
  for (char c : s) {
    if (std::string_view(".^$|()[]{}*+?\\/-#").find(c) != std::string_view::npos) r.push_back('\\');
    r.push_back(c);
  }
  return r;
}

// A folder argument: empty for the whole vault, else made safe.
std::string pastaSegura(const std::string& pasta) {
  const std::string p = base::aparar(pasta);
  return p.empty() ? p : caminhoSeguro(p);
}

} // namespace

std::string normalizar(std::string_view texto) { return deU32(normalU32(paraU32(texto))); }

std::string trechoEm(std::string_view texto, const std::vector<std::string>& palavras) {
  const std::u32string s = umBrancoSo(paraU32(texto));
  const std::u32string n = normalU32(s);
  std::size_t p = std::u32string::npos;
  for (const auto& palavra : palavras) {
    p = n.find(paraU32(palavra));
    if (p != std::u32string::npos) break;
  }
  if (p == std::u32string::npos) return s.size() <= 160 ? deU32(s) : deU32(s.substr(0, 160)) + "…";
  const std::size_t inicio = p > 70 ? p - 70 : 0;
  const std::size_t fim = std::min(p + 110, s.size());
  return (inicio > 0 ? "…" : "") + deU32(s.substr(inicio, fim - inicio)) + (fim < s.size() ? "…" : "");
}

bool CofreObsidian::_temTag(std::string_view texto, std::string_view tag) {
  const std::string t = base::minusculas(texto);
  const std::string esc = escaparParaRegex(tag);
  if (base::Regex("(^|\\s)#" + esc + "(\\b|/)").testar(t)) return true;
  static const base::Regex frontmatter("^---\\n([\\s\\S]*?)\\n---");
  const auto m = frontmatter.buscar(t);
  if (!m || m->inicio() != 0) return false;
  const auto& bloco = m->grupo(1);
  return bloco && base::Regex("\\b" + esc + "\\b").testar(bloco->texto);
}

base::Tarefa<CofreObsidian::Resultado> CofreObsidian::_buscar(ArmazemDoCofre& armazem, nlohmann::ordered_json args) {
  const std::string consulta = base::aparar(base::campo::formaDeTexto(args, "consulta"));
  const std::vector<std::string> palavras = palavrasDe(consulta);
  if (palavras.empty()) co_return Resultado{false, "Busca vazia", "Diga o que procurar."};
  const std::string pasta = pastaSegura(base::campo::formaDeTexto(args, "pasta"));
  std::string tag = base::campo::formaDeTexto(args, "tag");
  std::erase(tag, '#');
  tag = base::minusculas(base::aparar(tag));
  long long limite = 10;
  if (auto it = args.find("limite"); it != args.end() && !it->is_null()) {
    if (!it->is_number()) throw std::runtime_error("o limite não é um número");
    limite = it->is_number_float() ? static_cast<long long>(it->get<double>()) : it->get<long long>();
  }
  limite = std::clamp(limite, 1LL, 30LL);

  auto listagem = armazem.listar();
  const std::vector<ItemDoCofre> itens = co_await std::move(listagem);
  std::vector<ItemDoCofre> candidatos;
  for (const auto& i : itens) {
    if (candidatos.size() >= kMaxNotasNaBusca) break;
    if (!i.caminho.ends_with(".md")) continue;
    if (!pasta.empty() && !i.caminho.starts_with(pasta + "/")) continue;
    candidatos.push_back(i);
  }

  struct Achado {
    std::string caminho;
    int pontos = 0;
    std::string trecho;
  };
  std::vector<Achado> achados;
  for (const auto& c : candidatos) {
    auto leitura = _textoCacheado(armazem, c);
    const std::string texto = co_await std::move(leitura);
    if (!tag.empty() && !_temTag(texto, tag)) continue;
    const std::string n = normalizar(c.caminho);
    const std::string t = normalizar(texto);
    int pontos = 0;
    bool todas = true;
    for (const auto& p : palavras) {
      const bool noCaminho = n.find(p) != std::string::npos;
      const int vezes = ocorrencias(t, p);
      pontos += (noCaminho ? 5 : 0) + vezes;
      if (!noCaminho && vezes == 0) todas = false;
    }
    if (pontos > 0 && todas) achados.push_back(Achado{c.caminho, pontos, trechoEm(texto, palavras)});
  }
  std::stable_sort(achados.begin(), achados.end(),
                   [](const Achado& a, const Achado& b) { return a.pontos > b.pontos; });

  const std::string rotulo = "Buscou \"" + consulta + "\" no Obsidian";
  if (achados.empty()) {
    co_return Resultado{true, rotulo,
                        "Nenhuma nota com \"" + consulta + "\" (procurei em " + std::to_string(candidatos.size()) +
                            " notas)."};
  }
  const std::size_t mostrados = std::min(achados.size(), static_cast<std::size_t>(limite));
  std::string saida = std::to_string(achados.size()) + " nota(s) com \"" + consulta + "\" (de " +
                      std::to_string(candidatos.size()) + "); as " + std::to_string(mostrados) +
                      " mais relevantes:\n\n";
  for (std::size_t i = 0; i < mostrados; ++i) {
    if (i > 0) saida += "\n";
    saida += "• " + achados[i].caminho + "\n  " + achados[i].trecho;
  }
  co_return Resultado{true, rotulo, std::move(saida)};
}

base::Tarefa<CofreObsidian::Resultado> CofreObsidian::_listar(ArmazemDoCofre& armazem, std::string pastaPedida) {
  const std::string pasta = pastaSegura(pastaPedida);
  auto listagem = armazem.listar();
  const std::vector<ItemDoCofre> itens = co_await std::move(listagem);
  std::set<std::string> subpastas;
  std::vector<std::string> notas;
  std::size_t total = 0;
  for (const auto& i : itens) {
    if (!pasta.empty() && !i.caminho.starts_with(pasta + "/")) continue;
    ++total;
    const std::string rel = pasta.empty() ? i.caminho : i.caminho.substr(pasta.size() + 1);
    const auto barra = rel.find('/');
    if (barra != std::string::npos) {
      subpastas.insert(rel.substr(0, barra + 1));
    } else if (rel.ends_with(".md")) {
      notas.push_back(rel);
    }
  }
  std::sort(notas.begin(), notas.end());
  std::vector<std::string> linhas(subpastas.begin(), subpastas.end());
  linhas.insert(linhas.end(), notas.begin(), notas.end());
  if (linhas.size() > kMaxLinhasNaLista) linhas.resize(kMaxLinhasNaLista);

  const std::string rotulo = "Listou " + (pasta.empty() ? std::string("o cofre") : pasta);
  if (linhas.empty()) {
    co_return Resultado{true, rotulo, "Pasta vazia ou inexistente: \"" + (pasta.empty() ? "/" : pasta) + "\"."};
  }
  std::string saida =
      (pasta.empty() ? std::string("Cofre") : pasta) + ": " + std::to_string(total) + " nota(s) no total.\n";
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (i > 0) saida += "\n";
    saida += linhas[i];
  }
  co_return Resultado{true, rotulo, std::move(saida)};
}

} // namespace zerezi
