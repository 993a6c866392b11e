#include "core/documentos_office/pacote_ooxml.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "core/documentos_office/biblioteca_do_zip.hpp"

namespace zerezi::ooxml {
namespace {

// A package may unpack to at most this much: a zip bomb stops here.
constexpr zip_uint64_t kMaximoDescompactado = 256u * 1024u * 1024u;
constexpr zip_int64_t kMaximoDePartes = 20000;

struct FecharZip {
  void operator()(zip_t* z) const { bibliotecaDoZip().descartar(z); }
};
struct FecharArquivoDoZip {
  void operator()(zip_file_t* f) const { bibliotecaDoZip().fecharParte(f); }
};
struct LiberarFonte {
  void operator()(zip_source_t* s) const { bibliotecaDoZip().soltarFonte(s); }
};

[[noreturn]] void pacoteInvalido() { throw std::runtime_error("O arquivo não é um pacote Office válido (zip)."); }

std::string pacoteTamanho(std::size_t bytes) {
  return std::to_string(bytes / (1024 * 1024)) + " MB";
}

} // namespace

Pacote Pacote::ler(const std::string& bytes) {
  if (bytes.size() > kMaximoDoArquivo)
    throw std::runtime_error("O arquivo tem " + pacoteTamanho(bytes.size()) + "; o limite é 20 MB.");
  const BibliotecaDoZip& z = bibliotecaDoZip();
  zip_error_t erro;
  z.iniciarErro(&erro);
  std::unique_ptr<zip_source_t, LiberarFonte> fonte(z.fonteDeBytes(bytes.data(), bytes.size(), 0, &erro));
  z.encerrarErro(&erro);
  if (!fonte) pacoteInvalido();
  z.iniciarErro(&erro);
  std::unique_ptr<zip_t, FecharZip> zip(z.abrir(fonte.get(), ZIP_RDONLY, &erro));
  z.encerrarErro(&erro);
  if (!zip) pacoteInvalido();
  // The archive owns the source from here.
  static_cast<void>(fonte.release());

  const zip_int64_t quantas = z.quantasPartes(zip.get(), 0);
  if (quantas < 0 || quantas > kMaximoDePartes) pacoteInvalido();
  Pacote p;
  zip_uint64_t total = 0;
  for (zip_int64_t i = 0; i < quantas; ++i) {
    zip_stat_t st;
    z.iniciarStat(&st);
    if (z.statDaParte(zip.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE))
      pacoteInvalido();
    std::string nome = st.name;
    if (nome.empty() || nome.back() == '/') continue;
    total += st.size;
    if (st.size > kMaximoDescompactado || total > kMaximoDescompactado)
      throw std::runtime_error("O pacote do arquivo descompacta para mais do que o app aceita abrir.");
    std::unique_ptr<zip_file_t, FecharArquivoDoZip> f(z.abrirParte(zip.get(), static_cast<zip_uint64_t>(i), 0));
    if (!f) pacoteInvalido();
    std::string conteudo(static_cast<std::size_t>(st.size), '\0');
    zip_uint64_t lidos = 0;
    while (lidos < st.size) {
      const zip_int64_t n = z.lerParte(f.get(), conteudo.data() + lidos, st.size - lidos);
      if (n <= 0) pacoteInvalido();
      lidos += static_cast<zip_uint64_t>(n);
    }
    p.partes_.emplace_back(std::move(nome), std::move(conteudo));
  }
  return p;
}

bool Pacote::tem(const std::string& nome) const {
  return std::any_of(partes_.begin(), partes_.end(), [&](const auto& e) { return e.first == nome; });
}

const std::string& Pacote::parte(const std::string& nome) const {
  for (const auto& [n, c] : partes_)
    if (n == nome) return c;
  throw std::runtime_error("O arquivo não tem a parte " + nome + ".");
}

void Pacote::por(const std::string& nome, std::string conteudo) {
  for (auto& [n, c] : partes_) {
    if (n == nome) {
      c = std::move(conteudo);
      return;
    }
  }
  partes_.emplace_back(nome, std::move(conteudo));
}

std::vector<std::string> Pacote::slides() const {
  constexpr std::string_view kInicio = "ppt/slides/slide", kFim = ".xml";
  std::vector<std::pair<std::uint64_t, const std::string*>> achados;
  for (const auto& [nome, _] : partes_) {
    const std::string_view n = nome;
    if (n.size() <= kInicio.size() + kFim.size() || !n.starts_with(kInicio) || !n.ends_with(kFim)) continue;
    const std::string_view digitos = n.substr(kInicio.size(), n.size() - kInicio.size() - kFim.size());
    std::uint64_t v = 0;
    bool numero = true;
    for (const char c : digitos) {
      if (c < '0' || c > '9') {
        numero = false;
        break;
      }
      const auto d = static_cast<std::uint64_t>(c - '0');
      // A number too long to hold sorts last, as the biggest.
      v = v > (std::numeric_limits<std::uint64_t>::max() - d) / 10 ? std::numeric_limits<std::uint64_t>::max()
                                                                   : v * 10 + d;
    }
    if (numero) achados.emplace_back(v, &nome);
  }
  std::stable_sort(achados.begin(), achados.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> r;
  r.reserve(achados.size());
  for (const auto& [_, nome] : achados) r.push_back(*nome);
  return r;
}

void Pacote::remover(const std::string& nome) {
  std::erase_if(partes_, [&](const auto& e) { return e.first == nome; });
}

std::string Pacote::gravar() const {
  const BibliotecaDoZip& z = bibliotecaDoZip();
  zip_error_t erro;
  z.iniciarErro(&erro);
  std::unique_ptr<zip_source_t, LiberarFonte> destino(z.fonteDeBytes(nullptr, 0, 0, &erro));
  z.encerrarErro(&erro);
  if (!destino) throw std::runtime_error("Não consegui montar o pacote do arquivo.");
  z.iniciarErro(&erro);
  zip_t* zip = z.abrir(destino.get(), ZIP_TRUNCATE, &erro);
  z.encerrarErro(&erro);
  if (!zip) throw std::runtime_error("Não consegui montar o pacote do arquivo.");
  // Closing the archive would free the source, whose buffer holds the result.
  z.manterFonte(destino.get());

  std::vector<const std::pair<std::string, std::string>*> ordem;
  for (const auto& e : partes_)
    if (e.first == "[Content_Types].xml") ordem.push_back(&e);
  for (const auto& e : partes_)
    if (e.first != "[Content_Types].xml") ordem.push_back(&e);
  for (const auto* e : ordem) {
    zip_source_t* s = z.fonteDaParte(zip, e->second.data(), e->second.size(), 0);
    const zip_int64_t i = s ? z.adicionarParte(zip, e->first.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
    if (i < 0) {
      if (s) z.soltarFonte(s);
      z.descartar(zip);
      throw std::runtime_error("Não consegui gravar a parte " + e->first + " do arquivo.");
    }
    z.compressaoDaParte(zip, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 0);
  }
  if (z.fechar(zip) != 0) {
    z.descartar(zip);
    throw std::runtime_error("Não consegui fechar o pacote do arquivo.");
  }

  zip_source_t* s = destino.get();
  if (z.abrirFonte(s) != 0) throw std::runtime_error("Não consegui ler o pacote montado.");
  std::string bytes;
  char bloco[65536];
  for (;;) {
    const zip_int64_t n = z.lerFonte(s, bloco, sizeof bloco);
    if (n < 0) {
      z.fecharFonte(s);
      throw std::runtime_error("Não consegui ler o pacote montado.");
    }
    if (n == 0) break;
    bytes.append(bloco, static_cast<std::size_t>(n));
  }
  z.fecharFonte(s);
  if (bytes.size() > kMaximoDoArquivo)
    throw std::runtime_error("O arquivo ficaria com " + pacoteTamanho(bytes.size()) + "; o limite é 20 MB.");
  return bytes;
}

} // namespace zerezi::ooxml
