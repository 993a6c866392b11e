#pragma once
// The media library of conversations and their files on the account's cloud.
#include <optional>
#include <string>
#include <vector>

#include "app/estado/nucleo/familia.hpp"
#include "base/tarefa.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/item_da_biblioteca.hpp"

namespace zerezi {

class Conversation;
class Message;
class ProviderProfile;
class ZiVidu;

class MidiasDaBiblioteca : public FamiliaDoEstado<MidiasDaBiblioteca> {
public:
  static constexpr std::int64_t kMaximoNaNuvem = 20971520;
  static constexpr std::int64_t kMaximoDaCapa = 26214400;

  // Deletes on the service first (synced conversations), then here; a
  // refusal of the service leaves the local library untouched.
  base::Tarefa<bool> excluirMidiasDaBiblioteca(std::vector<ItemDaBiblioteca> itens);
  base::Tarefa<bool> adicionarArquivoNaNuvem(ItemDaBiblioteca item);
  base::Tarefa<bool> removerArquivoDaNuvem(ItemDaBiblioteca item);
  base::Tarefa<bool> alternarNuvemDaImagem(Message mensagem, int indice);
  // Keeps a linked HTTPS image as a private local copy in the answer that showed it.
  base::Tarefa<bool> salvarImagemSensivel(std::string conversaId, std::string link);
  base::Tarefa<void> atualizarVideoGerado(Message mensagem, ContentPart video, std::optional<std::string> capa,
                                          std::optional<ContentPart> copiaDoDocumento = std::nullopt);

  // Towards the service: the local id without "<server conversation id>:".
  static std::optional<std::string> _idDaMensagemNoServidor(const std::string& idLocal, const std::string& idServidor);

private:
  struct Destino;
  base::Tarefa<std::optional<ZiVidu>> _cliente();
  base::Tarefa<std::optional<Destino>> _destino(const ZiVidu& cliente, const Conversation& conversa);
  void _falhar(std::string texto);
};

// The family inside the one state, for callers that include only this header.
MidiasDaBiblioteca& midiasDaBiblioteca(AppState& estado);
const MidiasDaBiblioteca& midiasDaBiblioteca(const AppState& estado);

} // namespace zerezi
