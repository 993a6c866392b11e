#pragma once
// A file waiting for the save dialog, out of reach of other users.
#include <string>
#include <string_view>

namespace zerezi {

// `nome` with every character that could leave a folder (anything but
// letters, digits, '-', '_' and '.') turned into '_'.
std::string umNomeSoDeArquivo(std::string nome);

// The file in a folder made new for it ("<prefixo>-XXXXXX" in the temporary
// folder, 0700, this user's), written 0600; both go when this is dropped.
class ArquivoParaSalvar {
public:
  // `nome` must already be one file name. Throws std::runtime_error when the
  // folder or the file cannot be made; then nothing is left behind.
  ArquivoParaSalvar(std::string_view prefixo, std::string nome, std::string_view bytes);
  ~ArquivoParaSalvar();
  ArquivoParaSalvar(const ArquivoParaSalvar&) = delete;
  ArquivoParaSalvar& operator=(const ArquivoParaSalvar&) = delete;

  const std::string& caminho() const noexcept { return caminho_; }
  const std::string& pasta() const noexcept { return pasta_; }
  const std::string& nome() const noexcept { return nome_; }

private:
  std::string pasta_;
  std::string nome_;
  std::string caminho_;
};

} // namespace zerezi
