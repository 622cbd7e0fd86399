// The cloud SDK of the Kotlin runtime, which a bundle imports whole where it calls an API of
// the cloud object kivCloud.
package io.tarvex.kivcloud

import stubs.ZEKPromise

object kivCloud {
    fun callFunction(name: String, vararg args: Any?): ZEKPromise<Any?> = ZEKPromise()
}
