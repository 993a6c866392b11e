#include "core/documentos_office/pacote_ooxml.hpp"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace zerezi::ooxml {
namespace {

// A package may unpack to at most this much: a zip bomb stops here.
constexpr zip_uint64_t kMaximoDescompactado = 256u * 1024u * 1024u;
constexpr zip_int64_t kMaximoDePartes = 20000;

struct FecharZip {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FecharArquivoDoZip {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
struct LiberarFonte {
  void operator()(zip_source_t* s) const { zip_source_free(s); }
};

[[noreturn]] void pacoteInvalido() { throw std::runtime_error("O arquivo não é um pacote Office válido (zip)."); }

std::string pacoteTamanho(std::size_t bytes) {
  return std::to_string(bytes / (1024 * 1024)) + " MB";
}

} // namespace

Pacote Pacote::ler(const std::string& bytes) {
  if (bytes.size() > kMaximoDoArquivo)
    throw std::runtime_error("O arquivo tem " + pacoteTamanho(bytes.size()) + "; o limite é 20 MB.");
  zip_error_t erro;
  zip_error_init(&erro);
  std::unique_ptr<zip_source_t, LiberarFonte> fonte(zip_source_buffer_create(bytes.data(), bytes.size(), 0, &erro));
  zip_error_fini(&erro);
  if (!fonte) pacoteInvalido();
  zip_error_init(&erro);
  std::unique_ptr<zip_t, FecharZip> zip(zip_open_from_source(fonte.get(), ZIP_RDONLY, &erro));
  zip_error_fini(&erro);
  if (!zip) pacoteInvalido();
  // The archive owns the source from here.
  static_cast<void>(fonte.release());

  const zip_int64_t quantas = zip_get_num_entries(zip.get(), 0);
  if (quantas < 0 || quantas > kMaximoDePartes) pacoteInvalido();
  Pacote p;
  zip_uint64_t total = 0;
  for (zip_int64_t i = 0; i < quantas; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
        !(st.valid & ZIP_STAT_SIZE))
      pacoteInvalido();
    std::string nome = st.name;
    if (nome.empty() || nome.back() == '/') continue;
    total += st.size;
    if (st.size > kMaximoDescompactado || total > kMaximoDescompactado)
      throw std::runtime_error("O pacote do arquivo descompacta para mais do que o app aceita abrir.");
    std::unique_ptr<zip_file_t, FecharArquivoDoZip> f(zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0));
    if (!f) pacoteInvalido();
    std::string conteudo(static_cast<std::size_t>(st.size), '\0');
    zip_uint64_t lidos = 0;
    while (lidos < st.size) {
      const zip_int64_t n = zip_fread(f.get(), conteudo.data() + lidos, st.size - lidos);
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

void Pacote::remover(const std::string& nome) {
  std::erase_if(partes_, [&](const auto& e) { return e.first == nome; });
}

std::string Pacote::gravar() const {
  zip_error_t erro;
  zip_error_init(&erro);
  std::unique_ptr<zip_source_t, LiberarFonte> destino(zip_source_buffer_create(nullptr, 0, 0, &erro));
  zip_error_fini(&erro);
  if (!destino) throw std::runtime_error("Não consegui montar o pacote do arquivo.");
  zip_error_init(&erro);
  zip_t* zip = zip_open_from_source(destino.get(), ZIP_TRUNCATE, &erro);
  zip_error_fini(&erro);
  if (!zip) throw std::runtime_error("Não consegui montar o pacote do arquivo.");
  // Closing the archive would free the source, whose buffer holds the result.
  zip_source_keep(destino.get());

  std::vector<const std::pair<std::string, std::string>*> ordem;
  for (const auto& e : partes_)
    if (e.first == "[Content_Types].xml") ordem.push_back(&e);
  for (const auto& e : partes_)
    if (e.first != "[Content_Types].xml") ordem.push_back(&e);
  for (const auto* e : ordem) {
    zip_source_t* s = zip_source_buffer(zip, e->second.data(), e->second.size(), 0);
    const zip_int64_t i = s ? zip_file_add(zip, e->first.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
    if (i < 0) {
      if (s) zip_source_free(s);
      zip_discard(zip);
      throw std::runtime_error("Não consegui gravar a parte " + e->first + " do arquivo.");
    }
    zip_set_file_compression(zip, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 0);
  }
  if (zip_close(zip) != 0) {
    zip_discard(zip);
    throw std::runtime_error("Não consegui fechar o pacote do arquivo.");
  }

  zip_source_t* s = destino.get();
  if (zip_source_open(s) != 0) throw std::runtime_error("Não consegui ler o pacote montado.");
  std::string bytes;
  char bloco[65536];
  for (;;) {
    const zip_int64_t n = zip_source_read(s, bloco, sizeof bloco);
    if (n < 0) {
      zip_source_close(s);
      throw std::runtime_error("Não consegui ler o pacote montado.");
    }
    if (n == 0) break;
    bytes.append(bloco, static_cast<std::size_t>(n));
  }
  zip_source_close(s);
  if (bytes.size() > kMaximoDoArquivo)
    throw std::runtime_error("O arquivo ficaria com " + pacoteTamanho(bytes.size()) + "; o limite é 20 MB.");
  return bytes;
}

} // namespace zerezi::ooxml
