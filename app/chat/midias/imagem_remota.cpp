#include "app/chat/midias/imagem_remota.hpp"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <gio/gio.h>

#include "app/chat/midias/gravacao_na_biblioteca.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"
#include "data/registros/item_da_biblioteca.hpp"

namespace fs = std::filesystem;

namespace zerezi::imagem_compacta {
namespace {

constexpr std::size_t kMaiorImagemRemota = 3145728;

bool base64Valido(std::string_view s) {
  std::size_t iguais = 0;
  for (char c : s) {
    if (c == '=') {
      ++iguais;
      continue;
    }
    if (iguais) return false; // padding only at the end
    if (!g_ascii_isalnum(c) && c != '+' && c != '/') return false;
  }
  return iguais <= 2 && s.size() % 4 == 0;
}

std::string escaparParaRegex(std::string_view s) {
  static const std::string_view especiais = "^$\\.*+?()[]{}|/";
  std::string r;
  for (char c : s) {
    if (especiais.find(c) != std::string_view::npos) r += '\\';
    r += c;
  }
  return r;
}

} // namespace

std::optional<ImagemEmCache> cachearImagemRemota(const std::string& endereco) {
  if (endereco.rfind("data:image/", 0) != 0) return std::nullopt;
  const auto virgula = endereco.find(',');
  if (virgula == std::string::npos) return std::nullopt;
  const std::string cabeca = endereco.substr(5, virgula - 5);
  const auto pontoEVirgula = cabeca.find(';');
  const std::string mime = base::minusculasAscii(cabeca.substr(0, pontoEVirgula));
  if (mime.rfind("image/", 0) != 0 || pontoEVirgula == std::string::npos ||
      cabeca.substr(pontoEVirgula) != ";base64")
    return std::nullopt;
  const std::string_view dados = std::string_view(endereco).substr(virgula + 1);
  // Refuse before decoding what could not fit anyway.
  if (dados.empty() || dados.size() > (kMaiorImagemRemota / 3 + 1) * 4 || !base64Valido(dados)) return std::nullopt;
  gsize n = 0;
  guchar* bytes = g_base64_decode(std::string(dados).c_str(), &n);
  std::string conteudo(reinterpret_cast<const char*>(bytes), n);
  g_free(bytes);
  if (n == 0 || n > kMaiorImagemRemota) return std::nullopt;

  std::string nome = biblioteca::sha256Hex(conteudo);
  nome += mime == "image/png" ? ".png" : mime == "image/webp" ? ".webp" : ".jpg";
  const fs::path alvo = fs::path(biblioteca::pastaDasMidias("imagens/remotas")) / nome;
  try {
    biblioteca::gravarSeNovo(alvo.string(), conteudo);
  } catch (const std::runtime_error& e) {
    g_debug("[sync] nao guardei a imagem remota: %s", e.what());
    return std::nullopt;
  }
  return ImagemEmCache{alvo.string(), mime, static_cast<std::int64_t>(conteudo.size())};
}

const std::string& SomasDosArquivos::de(const std::string& caminho) {
  auto it = feitas_.find(caminho);
  if (it == feitas_.end()) it = feitas_.emplace(caminho, biblioteca::sha256DoArquivo(caminho)).first;
  return it->second;
}

std::optional<ContentPart> copiaLocalDaMesmaImagem(const std::vector<ContentPart>& partes,
                                                   const std::vector<ContentPart>& usadas, std::int64_t tamanho,
                                                   std::string_view sha256, SomasDosArquivos& somas) {
  // Two images of one size are common; without the content's hash a
  // match would be a guess.
  if (tamanho <= 0 || sha256.size() != 64) return std::nullopt;
  const std::string esperado = base::minusculasAscii(sha256);
  for (const auto& p : partes) {
    if (p.type() != "image" || p.naNuvem() || !p.path() || p.path()->empty()) continue;
    if (std::any_of(usadas.begin(), usadas.end(), [&](const ContentPart& u) { return u.mesmoObjeto(p); })) continue;
    const bool temFonte = p.fonte() && !p.fonte()->empty();
    std::string comBarras = *p.path();
    std::replace(comBarras.begin(), comBarras.end(), '\\', '/');
    if (!temFonte && comBarras.find("/imagens/geradas/") == std::string::npos) continue;
    std::error_code ec;
    if (!fs::is_regular_file(*p.path(), ec)) continue;
    const auto tam = fs::file_size(*p.path(), ec);
    if (ec || static_cast<std::int64_t>(tam) != tamanho) continue;
    if (somas.de(*p.path()) == esperado) return p;
  }
  return std::nullopt;
}

std::string textoSemAImagemAnexada(const std::string& texto, const std::vector<std::string>& enderecos) {
  std::string r = texto;
  for (const auto& e : enderecos) {
    if (e.empty()) continue;
    const base::Regex imagem("!\\[[^\\]]*\\]\\(\\s*" + escaparParaRegex(e) + "[^)]*\\)");
    r = imagem.substituir(r, "");
  }
  static const base::Regex linhasDemais("\\n{3,}");
  return base::aparar(linhasDemais.substituir(r, "\n\n"));
}

} // namespace zerezi::imagem_compacta
