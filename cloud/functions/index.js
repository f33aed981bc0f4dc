// The product backend's three callable functions, as the desktop client calls
// them, for the local cloud that development and the integration tests run.
//
// Every call's id token is verified with the admin SDK (against the auth
// emulator, which the functions emulator points it at), as the deployed
// framework does: the emulator's own callable layer skips that check, and a
// client that never meets a refused token never exercises its retry.
//
// A store lives with its owner's account, as the account's custom claims
// `storeId` and `storeName`: deleting the account removes the store, and
// nothing else needs a database.
"use strict";

const { initializeApp } = require("firebase-admin/app");
const { getAuth } = require("firebase-admin/auth");
const { onCall, HttpsError } = require("firebase-functions/v2/https");

initializeApp();

// The same rule as the client's: after trimming, at least three characters,
// each an English letter, a digit or a space.
const STORE_NAME_PATTERN = /^[A-Za-z0-9 ]{3,}$/;
const MAX_STORE_NAME_LENGTH = 80;

// Names compare without regard to case or runs of spaces, so "Ravi  Stores"
// and "ravi stores" are one name.
function nameKey(name) {
  return name.trim().replace(/ +/g, " ").toLowerCase();
}

// The uid of the verified caller; anything else is refused as the framework
// refuses a bad token, so the client refreshes once and retries.
async function verifiedUid(request) {
  const header = String(request.rawRequest.get("authorization") || "");
  const match = /^Bearer (.+)$/.exec(header);
  if (!match) {
    throw new HttpsError("unauthenticated", "Unauthenticated");
  }
  try {
    const decoded = await getAuth().verifyIdToken(match[1], true);
    return decoded.uid;
  } catch (error) {
    throw new HttpsError("unauthenticated", String((error && error.code) || "auth/invalid-id-token"));
  }
}

async function storeNameTaken(key) {
  let pageToken;
  do {
    const page = await getAuth().listUsers(1000, pageToken);
    for (const user of page.users) {
      const claims = user.customClaims || {};
      if (typeof claims.storeName === "string" && nameKey(claims.storeName) === key) {
        return true;
      }
    }
    pageToken = page.pageToken;
  } while (pageToken);
  return false;
}

// Registrations served by this worker run one at a time, so two owners
// asking this worker for one name at once cannot both get it. (The emulator
// may start a second worker under load; a local cloud for one developer and
// the tests does not meet that.)
let registrations = Promise.resolve();

function serialised(work) {
  const run = registrations.then(work, work);
  registrations = run.catch(() => undefined);
  return run;
}

exports.registerStore = onCall(async (request) => {
  const uid = await verifiedUid(request);
  const data = request.data || {};
  const storeName = typeof data.storeName === "string" ? data.storeName.trim() : "";
  if (!STORE_NAME_PATTERN.test(storeName) || storeName.length > MAX_STORE_NAME_LENGTH) {
    return { ok: false, error: "Use English letters/numbers only (min 3 chars)." };
  }
  return serialised(async () => {
    const owner = await getAuth().getUser(uid);
    const claims = owner.customClaims || {};
    if (typeof claims.storeName === "string" && claims.storeName !== "") {
      return { ok: false, error: "This account already has a store." };
    }
    if (await storeNameTaken(nameKey(storeName))) {
      return { ok: false, error: "Store name already taken. Choose another name." };
    }
    // The client takes the store's identifier to be its owner's uid.
    await getAuth().setCustomUserClaims(uid, {
      ...claims,
      storeId: uid,
      storeName,
      deviceId: typeof data.deviceId === "string" ? data.deviceId : "",
      platform: typeof data.platform === "string" ? data.platform : "",
    });
    return { ok: true, storeId: uid };
  });
});

exports.getStoreProfile = onCall(async (request) => {
  const uid = await verifiedUid(request);
  const claims = (await getAuth().getUser(uid)).customClaims || {};
  if (typeof claims.storeName !== "string" || claims.storeName === "") {
    return { ok: false };
  }
  return { ok: true, storeId: claims.storeId || uid, storeName: claims.storeName };
});

exports.getAppRuntimeConfig = onCall(async (request) => {
  await verifiedUid(request);
  return {
    notice: { enabled: false },
    update: { enabled: false, latestWindowsBuild: 0, minimumWindowsBuild: 0 },
  };
});
