#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Manter esta conexão ativa na nuvem", "Keep this connection active in the cloud",
     "Mantener esta conexión activa en la nube", "この接続をクラウドで維持"},
    {"O Zerezi mantém a sessão conectada mesmo com este aparelho desligado. Você pode retomá-la de qualquer dispositivo.",
     "Zerezi keeps the session connected even with this device turned off. You can resume it from any device.",
     "Zerezi mantiene la sesión conectada incluso con este dispositivo apagado. Puedes retomarla desde cualquier "
     "dispositivo.",
     "このデバイスの電源が切れていても、Zerezi がセッションの接続を維持します。どのデバイスからでも再開できます。"},
    {"Conexão", "Connection", "Conexión", "接続"},
    {"Chave pronta", "Key ready", "Clave lista", "鍵の準備完了"},
    {"Protegida no cofre da sua conta. Não é preciso selecionar o arquivo novamente.",
     "Protected in your account's vault. No need to select the file again.",
     "Protegida en la bóveda de tu cuenta. No es necesario seleccionar el archivo de nuevo.",
     "アカウントの保管庫で保護されています。ファイルを再度選択する必要はありません。"},
    {"Encontrada neste aparelho e usada somente para ativar esta conexão.",
     "Found on this device and used only to activate this connection.",
     "Encontrada en este dispositivo y usada solo para activar esta conexión.",
     "このデバイスで見つかり、この接続の有効化にのみ使用されます。"},
    {"Escolher outra chave", "Choose another key", "Elegir otra clave", "別の鍵を選択"},
    {"Chave necessária", "Key required", "Clave necesaria", "鍵が必要です"},
    {"O Zerezi não conseguiu reutilizar a chave automaticamente. Cole uma chave PEM ou escolha o arquivo usado nesta "
     "conexão.",
     "Zerezi could not reuse the key automatically. Paste a PEM key or choose the file used for this connection.",
     "Zerezi no pudo reutilizar la clave automáticamente. Pega una clave PEM o elige el archivo usado en esta conexión.",
     "Zerezi は鍵を自動的に再利用できませんでした。PEM 鍵を貼り付けるか、この接続で使用したファイルを選択してください。"},
    {"Chave privada (PEM)", "Private key (PEM)", "Clave privada (PEM)", "秘密鍵 (PEM)"},
    {"Chave carregada", "Key loaded", "Clave cargada", "鍵を読み込みました"},
    {"Arquivo selecionado", "Selected file", "Archivo seleccionado", "選択したファイル"},
    {"Nenhum arquivo selecionado", "No file selected", "Ningún archivo seleccionado", "ファイルが選択されていません"},
    {"Escolher arquivo", "Choose file", "Elegir archivo", "ファイルを選択"},
    {"Chave SSH", "SSH key", "Clave SSH", "SSH 鍵"},
    {"Senha da chave (se tiver)", "Key passphrase (if any)", "Contraseña de la clave (si tiene)",
     "鍵のパスフレーズ (ある場合)"},
    {"Necessária somente se o arquivo tiver senha.", "Needed only if the file has a passphrase.",
     "Necesaria solo si el archivo tiene contraseña.", "ファイルにパスフレーズがある場合のみ必要です。"},
    {"A chave privada será cifrada no cofre da sua conta. Todos os aparelhos conectados à sua conta poderão ler esta "
     "chave de volta. Ao retirar o host da nuvem, ela será apagada.",
     "The private key will be encrypted in your account's vault. Every device signed in to your account will be able "
     "to read this key back. When you remove the host from the cloud, it will be deleted.",
     "La clave privada se cifrará en la bóveda de tu cuenta. Todos los dispositivos conectados a tu cuenta podrán "
     "volver a leer esta clave. Al retirar el host de la nube, se eliminará.",
     "秘密鍵はアカウントの保管庫で暗号化されます。アカウントに接続しているすべてのデバイスがこの鍵を読み戻せます。"
     "ホストをクラウドから外すと削除されます。"},
    {"Ativar na nuvem", "Activate in the cloud", "Activar en la nube", "クラウドで有効化"},
    {"Este arquivo não contém uma chave SSH válida.", "This file does not contain a valid SSH key.",
     "Este archivo no contiene una clave SSH válida.", "このファイルには有効な SSH 鍵が含まれていません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
