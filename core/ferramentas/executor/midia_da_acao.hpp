#pragma once
// Media of tool actions: the stored preview of an image, and which action of
// a message produced a generated medium.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "data/registros/acao_da_ia.hpp"

namespace zerezi {

struct OpcoesDaPrevia {
  std::string fonte;
  std::string nome;
  std::string origem;
  bool sensivel = false;
};

// A medium with a PNG thumbnail of at most 160 px, both files in the
// library's "ferramentas" folder named by the image's digest (inline data
// addresses instead for sensitive media). None when nothing could be stored.
base::Tarefa<std::optional<MidiaDaAcao>> guardarPreviaDaAcao(std::vector<std::uint8_t> bytes, std::string mime,
                                                             OpcoesDaPrevia opcoes = {});

// The index of the action that produced a generated medium (`tipo` "3d",
// "video", else an image): by id, then by the medium's path, then by the
// generator tool of that kind; -1 when none or ambiguous.
int etapaDaMidiaGerada(const std::vector<AcaoDaIa>& acoes, const std::string& caminho, const std::string& tipo,
                       const std::string& id = {});

// Whether some action already holds a sensitive medium for this address.
bool midiaGeradaSensivel(const std::vector<AcaoDaIa>& acoes, const std::string& endereco);
// A new list with `midia` merged into the first entry it stands for (whose
// source or thumbnail is `chave` or `midia`'s source), else appended: an
// image takes the new non-empty values, a video or 3D object only takes the
// new source as its thumbnail; either entry's sensitive and ephemeral marks
// stay.
std::vector<MidiaDaAcao> mesclarMidiaGerada(const std::vector<MidiaDaAcao>& midias, const MidiaDaAcao& midia,
                                            const std::string& chave);

} // namespace zerezi
