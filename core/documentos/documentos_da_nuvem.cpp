// The local copy of an account cloud file and the text read back from a document.
#include <glib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <gio/gio.h>

#include "base/texto.hpp"
#include "core/documentos/documentos.hpp"
#include "core/documentos/leitura_em_bytes.hpp"
#include "data/arquivo_atomico.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/item_da_biblioteca.hpp"

namespace fs = std::filesystem;

namespace zerezi {
namespace {

constexpr std::uint64_t kTetoDoArquivo = 20971520;

bool idDaNuvemValido(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

} // namespace

base::Tarefa<std::string> Documentos::guardarDaNuvem(std::vector<std::uint8_t> bytes, std::string idDaNuvem,
                                                     std::string nome) {
  // The id becomes the file name: only the service's own form may reach the disk.
  if (!idDaNuvemValido(idDaNuvem) || !documentos::permitidoNaBiblioteca(nome) || bytes.empty() ||
      bytes.size() > kTetoDoArquivo)
    throw ErroDeFormato("arquivo da nuvem inválido");
  const fs::path alvo = fs::path(biblioteca::pastaDasMidias("nuvem")) / (idDaNuvem + "." + extensaoDe(base::aparar(nome)));
  const std::uint64_t tamanho = bytes.size();
  auto igual = [alvo, tamanho]() {
    std::error_code ec;
    return fs::is_regular_file(alvo, ec) && fs::file_size(alvo, ec) == tamanho && !ec;
  };
  auto conferir = base::emTrabalhador(std::move(igual));
  const bool mesma = co_await conferir;
  if (mesma) co_return alvo.string();
  // A temporary beside it, flushed, renamed over and the folder flushed: a
  // crash leaves the old copy or the whole new one, never a part of it.
  auto gravar = ArquivoAtomico::gravarBytes(alvo.string(), std::move(bytes), {.sincronizarPasta = true});
  co_await std::move(gravar);
  co_return alvo.string();
}

base::Tarefa<Documentos::Leitura> Documentos::ler(std::string caminho) {
  auto ler = [caminho]() -> Leitura {
    std::error_code ec;
    if (!fs::exists(caminho, ec)) return {{}, std::string("o arquivo sumiu da pasta")};
    const auto tamanho = fs::file_size(caminho, ec);
    if (ec) return {{}, std::string("não consegui abrir o arquivo")};
    if (tamanho > kTetoDoArquivo) return {{}, std::string("passa do teto de tamanho")};
    std::ifstream in(caminho, std::ios::binary);
    if (!in) return {{}, std::string("não consegui abrir o arquivo")};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return {{}, std::string("não consegui abrir o arquivo")};
    // It may have grown since its size was asked.
    if (bytes.size() > kTetoDoArquivo) return {{}, std::string("passa do teto de tamanho")};
    LeituraDoc lida = documentos::lerBytes(bytes, caminho);
    return {std::move(lida.texto), std::move(lida.erro)};
  };
  Leitura leitura = co_await base::emTrabalhador(std::move(ler));
  co_return leitura;
}

} // namespace zerezi
