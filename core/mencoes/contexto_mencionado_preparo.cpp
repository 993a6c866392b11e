// The mention payloads as a message carries them.
#include <algorithm>
#include <map>
#include <set>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/mencoes/contexto_mencionado.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

constexpr std::size_t kMaximoDeMencoes = 8;
constexpr long kOrcamento = 24000;
constexpr long kMinimoQueResta = 128;
constexpr long kMaximoPorBloco = 6000;
constexpr std::size_t kMaximoDoRotulo = 200;
constexpr long kLinhasAntes = 12;
const std::string kCorte = "[…]";

long tamanho(const std::string& s) { return static_cast<long>(base::comprimentoUtf16(s)); }

bool letraDePalavra(char c) { return g_ascii_isalnum(c) || c == '_'; }

bool palavraInteira(const std::string& linha, const std::string& palavra) {
  for (std::size_t i = linha.find(palavra); i != std::string::npos; i = linha.find(palavra, i + 1)) {
    const bool antes = i == 0 || !letraDePalavra(linha[i - 1]);
    const std::size_t fim = i + palavra.size();
    const bool depois = fim >= linha.size() || !letraDePalavra(linha[fim]);
    if (antes && depois) return true;
  }
  return false;
}

// The distinct lower-case words of at least 4 letters (ASCII, digits, "_"
// and Latin-1 letters).
std::vector<std::string> palavrasDaPergunta(const std::string& pergunta) {
  const std::string p = base::minusculas(pergunta);
  std::vector<std::string> r;
  std::set<std::string> vistas;
  std::string atual;
  long letras = 0;
  auto fechar = [&] {
    if (letras >= 4 && vistas.insert(atual).second) r.push_back(atual);
    atual.clear();
    letras = 0;
  };
  for (const char* c = p.c_str(); *c; c = g_utf8_next_char(c)) {
    const gunichar u = g_utf8_get_char(c);
    const bool palavra = (u < 0x80 && letraDePalavra(static_cast<char>(u))) || (u >= 0xC0 && u <= 0xFF);
    if (!palavra) {
      fechar();
      continue;
    }
    atual.append(c, static_cast<std::size_t>(g_utf8_next_char(c) - c));
    ++letras;
  }
  fechar();
  return r;
}

std::vector<std::string> linhasDe(const std::string& texto) {
  std::vector<std::string> r;
  std::size_t i = 0;
  for (std::size_t j; (j = texto.find('\n', i)) != std::string::npos; i = j + 1) r.push_back(texto.substr(i, j - i));
  r.push_back(texto.substr(i));
  return r;
}

} // namespace

std::string ContextoMencionado::recortar(const std::string& texto, const std::string& pergunta,
                                         const std::string& simbolo, std::size_t limite) {
  const std::string valido = base::utf8Leniente(texto);
  const std::vector<std::string> linhas = linhasDe(valido);
  long ancora = -1;
  if (!simbolo.empty()) {
    for (std::size_t i = 0; i < linhas.size() && ancora < 0; ++i)
      if (palavraInteira(linhas[i], simbolo)) ancora = static_cast<long>(i);
  }
  if (ancora < 0) {
    const auto palavras = palavrasDaPergunta(pergunta);
    std::size_t melhor = 0;
    ancora = 0;
    for (std::size_t i = 0; i < linhas.size() && !palavras.empty(); ++i) {
      const std::string linha = base::minusculas(linhas[i]);
      const auto n = static_cast<std::size_t>(std::count_if(
          palavras.begin(), palavras.end(), [&](const std::string& p) { return linha.find(p) != std::string::npos; }));
      if (n > melhor) {
        melhor = n;
        ancora = static_cast<long>(i);
      }
    }
  }
  const long inicio = std::max(0L, ancora - kLinhasAntes);
  const long teto = static_cast<long>(limite) - 16;
  std::string r = inicio > 0 ? kCorte + "\n" : std::string();
  long usado = tamanho(r);
  for (std::size_t i = static_cast<std::size_t>(inicio); i < linhas.size(); ++i) {
    const std::string entrada = std::to_string(i + 1) + ": " + linhas[i] + "\n";
    const long n = tamanho(entrada);
    if (usado + n > teto) {
      if (teto > usado) r += base::cortarUtf16(entrada, static_cast<std::size_t>(teto - usado));
      r += "\n" + kCorte;
      break;
    }
    r += entrada;
    usado += n;
  }
  return r;
}

base::Tarefa<std::vector<std::string>> ContextoMencionado::preparar(std::vector<MencaoPrompt> mencoes,
                                                                    std::string pergunta, LerMencao ler) {
  if (mencoes.size() > kMaximoDeMencoes) throw ErroDeFormato("Muitas menções.");
  // A later duplicate replaces the earlier one in its place.
  std::vector<MencaoPrompt> unicas;
  std::map<std::string, std::size_t> lugar;
  for (auto& m : mencoes) {
    const std::string chave = m.chave();
    if (auto it = lugar.find(chave); it != lugar.end()) unicas[it->second] = std::move(m);
    else {
      lugar.emplace(chave, unicas.size());
      unicas.push_back(std::move(m));
    }
  }

  std::vector<std::string> r;
  long usado = 0;
  for (const auto& m : unicas) {
    const long resta = kOrcamento - usado;
    if (resta < kMinimoQueResta) break;
    auto leitura = ler(m);
    const std::string lido = co_await std::move(leitura);
    const std::string texto = RedatorDeSegredos::redigir(base::utf8Leniente(lido));
    std::string rotulo = RedatorDeSegredos::redigir(base::utf8Leniente(m.rotulo));
    std::replace(rotulo.begin(), rotulo.end(), '\r', ' ');
    std::replace(rotulo.begin(), rotulo.end(), '\n', ' ');
    rotulo = base::cortarUtf16(rotulo, kMaximoDoRotulo);
    const std::string tipo = nomeDoTipoMencao(m.tipo);
    const std::string cabecalho = "[" + tipo + ": " + rotulo + "]\n";
    if (tamanho(cabecalho) + 32 >= resta) break;
    const long limite = std::min(resta - tamanho(cabecalho), kMaximoPorBloco);
    const std::string bloco = cabecalho + recortar(texto, pergunta, m.simbolo, static_cast<std::size_t>(limite));
    r.push_back(nlohmann::json{{"tipo", tipo}, {"rotulo", rotulo}, {"contexto", bloco}}.dump());
    usado += tamanho(bloco);
  }
  co_return r;
}

} // namespace zerezi
